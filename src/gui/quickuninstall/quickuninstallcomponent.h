// Quick uninstall: removes several products from the server or a depot in one job, without
// opening their projects.
#pragma once

#include "toolcomponent.h"

#include <QStandardItemModel>

namespace kyt {

class QuickUninstallComponent : public ToolComponent {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.components.quickuninstall.QuickUninstallComponent")

    explicit QuickUninstallComponent(ToolHost* host, QObject* parent = nullptr);

    QStandardItemModel* model_products = nullptr;

    void update_model_data(bool force = false);
    void uninstall_selection(const QStringList& prods);
    void retranslateMsg() override;
};

} // namespace kyt
