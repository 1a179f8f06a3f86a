#pragma once
// The modules of the stand-in server. A later subsystem adds its own
// register<Name>Module() here and in Modules.cpp, and its numbered SQL files
// under sql/.

#include "AppServer.h"
#include "Registry.h"

namespace fennaro::appserver {

void registerModules(Registry& registry, const ServerOptions& options);

void registerCommonModule(Registry& registry);
void registerRegisterModule(Registry& registry);
void registerRegisterTestHooks(Registry& registry);
void registerRegisterPagesModule(Registry& registry);
void registerRegisterTreatmentsModule(Registry& registry);
void registerDesignModule(Registry& registry);
void registerDesignExchangeModule(Registry& registry);
void registerDesignRunModule(Registry& registry);
// The stamp of a trial's stored plot layout (DesignLayoutStamp): a change of the whole layout
// carries the one its person saw.
QString storedLayoutStamp(CallContext& ctx, qint64 trialId);
void registerTestHooksModule(Registry& registry);
void registerLookupsModule(Registry& registry);
void registerStartModule(Registry& registry);
void registerTrialPlanModule(Registry& registry);
void registerTrialPlanOperationsModule(Registry& registry);
void registerTrialPlanTreatmentsModule(Registry& registry);
void registerTrialPlanTextsModule(Registry& registry);
void registerMapsModule(Registry& registry);
void registerReportsModule(Registry& registry);
void registerTerminalsModule(Registry& registry);
void registerTerminalsTestHooks(Registry& registry);
void registerNormModule(Registry& registry);
// The unit of a trial plan the session may see by the plan module's rule; 0 when there is none.
int trialPlanVisibleUnit(CallContext& ctx, qint64 planId);
void registerTrialPlanMeasurementsModule(Registry& registry);
// Norm texts in the session's language (the register's and the plan's norm statements): the join
// of the translations for a norm and code, and the text column it gives (Danish where none).
QString normTextJoin(const QString& norm, const QString& code);
QString normText(const QString& danish, int size, const QString& as);
// The SQL expression of a help address as the session is given it, from the stored column (hlpurls).
QString helpAddressColumn(const QString& stored);
// Copies a plan's measurement time with its texts and parameters (and what each holds) into a plan.
qint64 copyMaaltidp(CallContext& ctx, qint64 time, qint64 toPlan);
void registerMeasurementModule(Registry& registry);
// The trial of a register measurement parameter; an unknown one is refused as not found.
qint64 trialOfParm(CallContext& ctx, qint64 parmId);
// A measurement time holds each parameter code once: the refusal when another parameter than `self`
// (0: none) of the time holds lsnnr; empty when none does.
QString maalparmTwiceRefusal(CallContext& ctx, qint64 maaltidId, const QString& lsnnr, qint64 self);
// A parameter's level is changed only while it has no values: the refusal when the row as written has
// value rows of another level (another person activated it meanwhile); empty otherwise.
QString maalparmLevelRefusal(CallContext& ctx, const QVariantMap& row);
void registerMeasurementTestHooks(Registry& registry);
// The default number of treatments per mini-block for that many factor-1 levels.
int defaultLedPrDelblok(int levels, int minK, int maxK);

} // namespace fennaro::appserver
