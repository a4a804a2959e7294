// SPDX-License-Identifier: GPL-3.0-or-later
// Entry points of the simulated tools of the multi-call binary vesk-simtool.
#pragma once

#include "common.h"

namespace sim {

int runMakePackage(const QString& tool, const QStringList& args, const Fault& fault);
int runPackageManager(const QStringList& args, const Fault& fault);
int runAdmin(const QStringList& args, const Fault& fault);
int runSetRights(const QString& tool, const QStringList& args, const Fault& fault);
int runUpdater(const QString& tool, const QStringList& args, const Fault& fault);
int runDeployClientAgent(const QStringList& args, const Fault& fault);
int runWinexe(const QStringList& args, const Fault& fault);
int runShutdown(const QString& tool, const QStringList& args, const Fault& fault);
int runSudo(int argc, char** argv, const Fault& fault);
int runSeed(const QStringList& args);

// Product registration shared by the package manager and the seeding.
struct ControlData;
void registerProductOnDepot(class Store& store, const struct ControlData& control, const QString& depotId,
                            bool locked);
bool installClientData(const QString& archive, const QString& productId, QString* error);

} // namespace sim
