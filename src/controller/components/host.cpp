#include "host.h"

#include "utilities.h"

#include <QStandardItemModel>

namespace kyt {

QString cellText(const QVariant& value) {
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (value.type() == QVariant::List) {
        QStringList parts;
        for (const QVariant& v : value.toList())
            parts << v.toString();
        return parts.join(QStringLiteral(", "));
    }
    return value.toString();
}

void fill_table_model(QStandardItemModel* model, const QList<QVariantList>& rows) {
    model->removeRows(0, model->rowCount());
    auto* productModel = qobject_cast<VeskProductTableModel*>(model);
    for (const QVariantList& row : rows) {
        QList<QStandardItem*> items;
        items.reserve(row.size());
        for (const QVariant& value : row) {
            auto* item = new QStandardItem;
            item->setData(cellText(value), Qt::DisplayRole);
            item->setEditable(false);
            items << item;
        }
        if (productModel)
            productModel->appendRow(items);
        else
            model->appendRow(items);
    }
}

} // namespace kyt
