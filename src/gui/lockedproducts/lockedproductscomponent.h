// Locked products: lists the products left locked on one depot or on all of them and
// unlocks the chosen ones, one job per product and depot.
#pragma once

#include "toolcomponent.h"

#include <QPair>
#include <QStandardItemModel>

#include <optional>

namespace kyt {

class LockedProductsComponent : public ToolComponent {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.components.lockedproducts.LockedProductsComponent")

    // (product id, depot id)
    using ProductOnDepot = QPair<QString, QString>;

    explicit LockedProductsComponent(ToolHost* host, QObject* parent = nullptr);

    QStandardItemModel* model_products = nullptr;
    // The depot of the current opening: absent, "ALL" or a depot id.
    std::optional<QString> selected_depot() const { return m_selectedDepot; }

    void reset();
    void update_model_data(bool force = false);
    void unlock_selection(const QList<ProductOnDepot>& prods);
    void retranslateMsg() override;

private:
    std::optional<QString> m_selectedDepot;
};

} // namespace kyt
