#pragma once
// Plain objects the register, the field design and the trial-plan module share:
// the objects hung on measurement-tree and plan-text nodes, the design methods
// and the ordered list of trial units the user may work in.

#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>

namespace fennaro {

// One node of the register's measurement-parameter tree.
class TMp {
public:
    int Maaltid_ID = 0;
    int Maalparm_ID = 0;
    QString Maal_opr;
    int MP_Status = 0;
    QChar Niveau; // 'F' trial, 'L' treatment level, 'P' plot
    int StdFlad = 0;
    bool DateField = false;
    bool MpOK = false;
    bool Udfoert = false;
    bool TirnaRegel = false;
    QString Lsnnr;
    int Dec = 0;
    int Min = 0;
    int Max = 0;
    int brgntype = 0;
    QVariant MaalFlad;     // null when none
    QVariant IndsendtDato; // null when none
};

// One node of a plan's measurement tree.
class TMpP {
public:
    TMpP() = default;
    void copy(const TMpP& mpp);

    int Maaltid_ID = 0;
    QString Maaltid;
    int Maalparm_ID = 0;
    QString Maal_opr;
    int MP_Status = 0;
    QChar Niveau;
    QString Lsnnr;
};

// One node of a plan's text tree.
class TValgtxt {
public:
    int placering = 0;                                // the placement of the text section, one of four
    int tekstnr = 0;                                  // the text number within the placement
    int Valgtxt_id = 0;                               // the id of the plan-text row
    bool isSection() const { return Valgtxt_id > 0; } // a placement node has no row
};

// The design methods, in their stored order.
enum class TParcford { systema = 0, springer, randomfak1, fuldRandom, alphafak1, rowcolfak1, StripPlot };

struct TTrivelsksenhedItem {
    int Id = 0; // trial unit number
    QString Name;
};

class ITrivelsksenhederAvailableToUserOrdered {
public:
    virtual ~ITrivelsksenhederAvailableToUserOrdered() = default;
    virtual TTrivelsksenhedItem GetItem(int Index) const = 0;
    virtual void Add(int Id, const QString& Name) = 0;
    virtual int Count() const = 0;
    TTrivelsksenhedItem Items(int Index) const { return GetItem(Index); }
};

// Kept in the order the units were added.
class TTrivelsksenhederAvailableToUserOrdered final : public ITrivelsksenhederAvailableToUserOrdered {
public:
    // An index outside the list throws std::out_of_range.
    TTrivelsksenhedItem GetItem(int Index) const override;
    void Add(int Id, const QString& Name) override;
    int Count() const override { return int(FTrivelsksenhederList.size()); }

private:
    QList<TTrivelsksenhedItem> FTrivelsksenhederList;
};

} // namespace fennaro
