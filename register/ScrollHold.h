#pragma once
// While a dataset posts and saves, its scroll handlers must not run (the post
// moves the cursor, the save re-reads rows), yet afterwards they must be the
// ones the page had set: the handlers are held aside, not dropped.

#include "ClientDataSet.h"

#include <functional>

namespace fennaro {

// Installs beforePost, afterPost and afterCancel on ds. afterPostWork (the save)
// runs with the scroll handlers held; they are put back after it, also when it
// throws, and after a post that failed and was cancelled.
void holdScrollWhilePosting(dataset::ClientDataSet& ds, std::function<void(dataset::ClientDataSet&)> afterPostWork);

} // namespace fennaro
