#pragma once
// The plan design preview as the trial-plan module sees it: a parameter record
// and an interface object. The field design implements it and the program hands
// the trial-plan module a factory, so neither module includes the other.

#include <QString>

namespace fennaro {

// What the design preview is given.
struct TShowDesignForPlanParamRec {
    QString Forsnr; // design type (lsnnr of the design norm)
    int Vaern = 0;  // guard code: 1 before and after each block, 2 before, 3 before and after each row, 4 before
    int Raekker = 0, AntGent = 0, AntFak = 0;
    int Faktor1 = 0, Faktor2 = 0, Faktor3 = 0, Faktor4 = 0;
};

// The plan design preview: shows one example randomization of a plan's design; stores nothing.
class IShowDesignForPlan {
public:
    virtual ~IShowDesignForPlan() = default;
    virtual TShowDesignForPlanParamRec GetTShowDesignForPlanParamRec() const = 0;
    virtual void SetTShowDesignForPlanParamRec(const TShowDesignForPlanParamRec& rec) = 0;
    virtual void ExecuteShowDesignForPlan() = 0; // modal; returns when the dialog closed
};

} // namespace fennaro
