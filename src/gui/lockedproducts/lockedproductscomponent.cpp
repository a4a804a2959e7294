/*
 * Lists the locked products of one depot chosen through the host and unlocks the chosen ones.
 * update_model_data asks for a depot only when forced or when none is remembered, fetches the
 * locks for it and rebuilds the three-column table. reset forgets the depot and the fetched list,
 * so the next update asks again.
 */
#include "lockedproductscomponent.h"

#include "utilities.h"

#include <QCoreApplication>

namespace kyt {

namespace {
// Gives tr() the translation context "LockedProductsController", so the texts are looked up under
// that name rather than under this class.
struct LockedProductsControllerTexts {
    Q_DECLARE_TR_FUNCTIONS(LockedProductsController)
};
} // namespace

LockedProductsComponent::LockedProductsComponent(ToolHost* host, QObject* parent)
    : ToolComponent(host, parent) {
    // Starts with no rows and three columns: product id, version, depot.
    model_products = new TableModel(0, 3, this);
    model_products->setObjectName(QStringLiteral("model_products"));
    retranslateMsg();
}

void LockedProductsComponent::retranslateMsg() {
    model_products->setHorizontalHeaderLabels({LockedProductsControllerTexts::tr("product id"),
                                               LockedProductsControllerTexts::tr("version"),
                                               LockedProductsControllerTexts::tr("depot")});
}

void LockedProductsComponent::reset() {
    m_selectedDepot.reset();
    lockedproductlist_dict.reset();
}

// force or a missing depot clears the table before the depot question, so rows of the previous
// depot do not stay visible if it is cancelled.
void LockedProductsComponent::update_model_data(bool force) {
    if (force || !m_selectedDepot) {
        reset();
        model_products->removeRows(0, model_products->rowCount());
        m_selectedDepot = host()->ask_depot(true, window(), false);
    }
    // A cancelled question (no depot) is reported by the job dispatcher as cancelled.
    do_getlockedproducts(m_selectedDepot);
    // The version column joins two fields with a dash: productVersion "4.2" and packageVersion "1"
    // give "4.2-1".
    QList<QStringList> rows;
    if (lockedproductlist_dict) {
        for (const QJsonObject& p : *lockedproductlist_dict)
            rows << QStringList{text(p, QStringLiteral("productId")),
                                text(p, QStringLiteral("productVersion")) + QLatin1Char('-') +
                                    text(p, QStringLiteral("packageVersion")),
                                text(p, QStringLiteral("depotId"))};
    }
    host()->update_table_model(model_products, sortedRows(rows));
}

void LockedProductsComponent::unlock_selection(const QList<ProductOnDepot>& prods) {
    if (prods.isEmpty()) {
        logger().debug(QStringLiteral("Nothing selected."));
        return;
    }
    QString question =
        LockedProductsControllerTexts::tr("Do you really want to unlock selected product(s) now?") +
        QStringLiteral("\n\n");
    // Each selected pair adds one line of the form "depot: product" to the question.
    for (const ProductOnDepot& p : prods)
        question += QLatin1Char('\n') + p.second + QStringLiteral(": ") + p.first;
    if (!msgbox(question, MsgEnum::MS_QUEST_YESNO, window()).yes)
        return;
    // Sends one unlock request per product and depot pair, even when several pairs share a depot.
    for (const ProductOnDepot& p : prods) {
        logger().debug(QStringLiteral("Unlock product ") + p.first + QStringLiteral(" on depot ") + p.second);
        do_unlockproducts(QStringList{p.first}, std::optional<QString>(p.second));
    }
    // Not forced, so the remembered depot is listed again without a new question.
    update_model_data(false);
}

} // namespace kyt
