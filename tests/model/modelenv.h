// Settings and clock of the package model tests: a temporary home with its own settings
// store, a known maintainer and a pinned clock (Mon, 27 Apr 2015 12:33:04).
#pragma once

#include "clock.h"
#include "confighandler.h"
#include "testsupport.h"

#include <QDateTime>

#include <memory>

namespace kyt::test {

class ModelEnv {
public:
    ModelEnv() {
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home.configIni());
        m_cfg->set_packagemaintainer(QStringLiteral("Package Maintainer"));
        m_cfg->set_mailaddress(QStringLiteral("maintainer@example.org"));
        setTime(QDateTime(QDate(2015, 4, 27), QTime(12, 33, 4)));
    }
    ~ModelEnv() {
        Clock::setNow({});
        m_cfg.reset();
        ConfigHandler::resetShared();
    }
    ModelEnv(const ModelEnv&) = delete;
    ModelEnv& operator=(const ModelEnv&) = delete;

    ConfigHandler& cfg() { return *m_cfg; }
    void setTime(const QDateTime& t) {
        Clock::setNow([t] { return t; });
    }

private:
    TempHome m_home;
    std::unique_ptr<ConfigHandler> m_cfg;
};

} // namespace kyt::test
