// Bundle creator: a new package project that installs nothing itself but depends, for
// setup, on each chosen product.
#pragma once

#include "toolcomponent.h"

#include <QStandardItemModel>

namespace kyt {

class BundleComponent : public ToolComponent {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.components.bundle.BundleComponent")

    explicit BundleComponent(ToolHost* host, QObject* parent = nullptr);

    QStandardItemModel* model_products = nullptr;

    void update_model_data();
    void create_bundle(const QStringList& prods);
    void retranslateMsg() override;

    // The characters a product id pattern's character set allows, as "a-z, 0-9, -_.".
    static QString allowed_characters(const QString& pattern);

private:
    // Asks for a package name until it is a valid product id; absent when cancelled.
    std::optional<QString> askName();
};

} // namespace kyt
