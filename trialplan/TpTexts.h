#pragma once
// The rules of the plan's text sections and sketches that need no window: where
// an insertion at a tree node goes, which drags the section tree accepts, and how
// a picture file becomes a sketch of the plan (read, checked, stored by its id).

#include "DomainClasses.h"

#include <QByteArray>
#include <QString>

namespace fennaro {

class TdtmTrialPlan;
struct KeptCallSpec;

// A node of the section tree (TValgtxt): a placement (tekstnr 0, Valgtxt_id 0) or a section of one.

constexpr int kValgtxtPlacements = 4;

// The placements' captions: the text key (of the texts page) and its Danish text, by placement 1..4.
extern const char* const kValgtxtPlacementKeys[kValgtxtPlacements][2];

// The placement and number an insertion at a node asks for: a section's own place,
// after the last section of a placement (lastTekstnr; 0: none), or 1 in an empty one.
TValgtxt valgtxtTarget(const TValgtxt& node, int lastTekstnr);

enum class TValgtxtDrop { Accepted, NothingDragged, PlacementDragged, OnItself, NoTarget };
// Whether a dragged node may be dropped on a target: only sections move, never onto themselves.
TValgtxtDrop valgtxtDropCheck(const TValgtxt* dragged, const TValgtxt* target);

// A picture file read for a sketch, or why it is refused.
struct TpSketchFile {
    enum class Refusal { None, Unreadable, TooBig, NotPicture, NameTooLong, NameNotPlain };
    Refusal refusal = Refusal::None;
    QString error;    // Unreadable: the system's reason
    QString fileName; // without its folder
    QByteArray bytes;
};
// Reads a file and checks it is a picture by its content (GIF, JPEG or PNG), not by its name.
TpSketchFile readSketchFile(const QString& path);

// Stores a checked file as a new sketch of the current plan: the row and its bytes in one kept
// call, stored whole or not at all. Answers the new sketch's id, current in the list; 0 when the
// server refused it (the person has read why). A lost connection keeps the call for the person's
// next sign-in and goes on to the one door.
int storeSketch(TdtmTrialPlan& dtm, const TpSketchFile& file);
// How a sketch's kept call is sent, and sent again after a restart.
KeptCallSpec tpSketchCall();

} // namespace fennaro
