// A temporary home with its own settings store (the shared one while it lives).
#pragma once

#include "confighandler.h"
#include "testsupport.h"

#include <memory>

namespace kyt::test {

class SettingsEnv {
public:
    SettingsEnv() {
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home.configIni());
        m_cfg->set_packagemaintainer(QStringLiteral("Pat Packager"));
        m_cfg->set_mailaddress(QStringLiteral("pat@example.lan"));
    }
    ~SettingsEnv() {
        m_cfg.reset();
        ConfigHandler::resetShared();
    }
    ConfigHandler& cfg() { return *m_cfg; }
    QString home() const { return m_home.path(); }

private:
    TempHome m_home;
    std::unique_ptr<ConfigHandler> m_cfg;
};

} // namespace kyt::test
