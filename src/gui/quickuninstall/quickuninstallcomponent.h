// Quick uninstall: removes several products from the server or a depot in one job, without
// opening their projects.
#pragma once

#include "toolcomponent.h"

#include <QPointer>
#include <QStandardItemModel>

namespace kyt {

class UninstallDialog;

class QuickUninstallComponent : public ToolComponent {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.components.quickuninstall.QuickUninstallComponent")

    explicit QuickUninstallComponent(ComponentHost* host);
    ~QuickUninstallComponent() override;

    QStandardItemModel* model_products = nullptr;
    UninstallDialog* dialog() const { return m_dialog; }

    void update_model_data(bool force = false);
    void uninstall_selection(const QStringList& prods);
    void retranslateMsg() override;

private:
    QPointer<UninstallDialog> m_dialog;
};

} // namespace kyt
