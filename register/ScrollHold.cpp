/*
 * Keeps a dataset's scroll handlers out of the way during a post and its follow-up work, then puts
 * them back. holdScrollWhilePosting shares one Held between the three handlers it installs.
 * beforePost sets the scroll handlers aside. afterPost runs the work and restores them through a
 * scope guard, and afterCancel restores them when the post failed.
 */
#include "ScrollHold.h"

#include <QScopeGuard>
#include <memory>

namespace fennaro {

using dataset::ClientDataSet;

namespace {
struct Held {
    // True while real handlers are set aside; it stops a second hold from overwriting them with
    // the nulls the first hold left.
    bool holding = false;
    ClientDataSet::Event before, after;

    void hold(ClientDataSet& ds)
    {
        // A post that failed earlier still holds the real handlers: keep those.
        if (!holding) {
            before = ds.beforeScroll;
            after = ds.afterScroll;
            holding = true;
        }
        ds.beforeScroll = nullptr;
        ds.afterScroll = nullptr;
    }
    void release(ClientDataSet& ds)
    {
        // A release with nothing held, such as a cancel without a post, leaves the current
        // handlers alone.
        if (!holding) return;
        ds.beforeScroll = std::move(before);
        ds.afterScroll = std::move(after);
        before = nullptr;
        after = nullptr;
        holding = false;
    }
};
} // namespace

void holdScrollWhilePosting(ClientDataSet& ds, std::function<void(ClientDataSet&)> afterPostWork)
{
    // Shared by the three lambdas, so the handlers set aside in beforePost are the ones afterPost
    // or afterCancel restores.
    auto held = std::make_shared<Held>();
    ds.beforePost = [held](ClientDataSet& d) { held->hold(d); };
    ds.afterPost = [held, work = std::move(afterPostWork)](ClientDataSet& d) {
        const auto restore = qScopeGuard([&] { held->release(d); });
        if (work) work(d);
    };
    ds.afterCancel = [held](ClientDataSet& d) { held->release(d); };
}

} // namespace fennaro
