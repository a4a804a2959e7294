/*
 * Holds a three-column product model (id, version, description) for a quick uninstall view. The
 * model is filled from a product list that do_getproducts loads and that host() turns into table
 * rows. uninstall_selection asks the user to confirm the chosen ids, then asks the host for depots
 * and runs the uninstall.
 */
#include "quickuninstallcomponent.h"

#include "utilities.h"

#include <QCoreApplication>

namespace kyt {

namespace {
// Gives tr the quickuninstallController context for the texts below.
struct QuickuninstallControllerTexts {
    Q_DECLARE_TR_FUNCTIONS(quickuninstallController)
};
} // namespace

QuickUninstallComponent::QuickUninstallComponent(ToolHost* host, QObject* parent)
    : ToolComponent(host, parent) {
    model_products = new TableModel(0, 3, this);
    model_products->setObjectName(QStringLiteral("model_products"));
    retranslateMsg();
}

void QuickUninstallComponent::retranslateMsg() {
    model_products->setHorizontalHeaderLabels({QuickuninstallControllerTexts::tr("product id"),
                                               QuickuninstallControllerTexts::tr("version"),
                                               QuickuninstallControllerTexts::tr("description")});
}

void QuickUninstallComponent::update_model_data(bool force) {
    // The list is fetched only when none is held yet or force is set. An empty list leaves the
    // model's rows as they were.
    if (!productlist_dict || force)
        do_getproducts();
    if (productlist_dict && !productlist_dict->isEmpty())
        host()->update_table_model(model_products, productRows());
}

void QuickUninstallComponent::uninstall_selection(const QStringList& prods) {
    if (prods.isEmpty()) {
        logger().debug(QStringLiteral("Nothing selected."));
        return;
    }
    const QString question =
        QuickuninstallControllerTexts::tr(
            "Do you really want to remove the selected product(s)? This can't be undone!") +
        QStringLiteral("\n\n") + QuickuninstallControllerTexts::tr("Chosen products:") +
        QStringLiteral("\n\n") + prods.join(QLatin1Char('\n'));
    const MsgAnswer answer = msgbox(question, MsgEnum::MS_QUEST_YESNO, window());
    if (!answer.yes)
        return;
    logger().debug(QStringLiteral("Selected products: ") + prods.join(QStringLiteral(", ")));
    do_quickuninstall(prods, host()->ask_depot(true, window(), true));
}

} // namespace kyt
