// Small GUI building blocks shared by the windows and dialogs: the product table model
// with its marker rows, the option-button group for QDataWidgetMapper, the script-name
// validator, the HTML page builder, the translation catalogues and language-change handling.
#pragma once

#include "logging.h"

#include <QBrush>
#include <QList>
#include <QPointer>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTranslator>
#include <QValidator>
#include <QVariant>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QCoreApplication;
class QEvent;
class QLineEdit;
class QRadioButton;
class QSortFilterProxyModel;

namespace kyt {

// Item model of a table whose rows are replaced as a whole (fill_table_model): its views see
// one reset instead of a removal and an insertion per row, so a table of thousands of rows is
// laid out once.
class TableModel : public QStandardItemModel {
    Q_OBJECT
public:
    TableModel(int rows, int columns, QObject* parent = nullptr);

    // Replaces every row with the given ones (the model takes the items), each prepared as
    // appendRow would, in one model reset without any other notification.
    void replace_rows(const QList<QList<QStandardItem*>>& rows);

protected:
    // What a subclass does to a row before it is added.
    virtual void prepare_row(const QList<QStandardItem*>& items);
};

// Item model for product tables: a row whose text holds one of the marker texts is painted
// in the marker colour (the depot manager marks rows whose status says "Error").
class VeskProductTableModel : public TableModel {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.utilities.VeskProductTableModel")

    VeskProductTableModel(int rows, int columns, QObject* parent = nullptr);

    // A colour name ("#ce34da", "red") or a QColor / Qt::GlobalColor.
    void set_error_color(const QColor& color);
    void set_error_color(const QString& colorName);
    QBrush error_color() const { return m_errorColor; }
    // Adds a marker text unless it is already known.
    void append_error_marker(const QString& marker);
    QStringList error_markers() const { return m_markers; }
    // Restricts the search to one column (0-based); unset: every cell of the row.
    void set_error_column(int column);
    std::optional<int> error_column() const { return m_column; }

    // Appends one row after applying the marker rule; a longer row widens the model.
    void appendRow(const QList<QStandardItem*>& items);

protected:
    // The marker rule.
    void prepare_row(const QList<QStandardItem*>& items) override;

private:
    bool rowMatches(const QList<QStandardItem*>& items) const;

    QBrush m_errorColor{QColor(QStringLiteral("#000000"))};
    QStringList m_markers;
    std::optional<int> m_column;
};

// Item delegate for QDataWidgetMapper that writes a widget's value back, as text, only when
// the user changed what the widget was given: a value the widget cannot show (an entry a combo
// box lacks, a number stored as text, carriage returns in a text editor) stays as stored until
// that widget is edited, so looking at a field or submitting an untouched form changes nothing.
// Check states are written as "True"/"False". A combo box with the property valuesInData shows
// its items' texts and stands for their data (Yes/No for a stored "True"/"False").
class KeepValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The widget's value as the text that would be written.
    static QString editorText(const QWidget* editor);

protected:
    // Puts the model's value into the widget (before it is remembered as shown).
    virtual void showValue(QWidget* editor, const QModelIndex& index) const;
};

// A KeepValueDelegate for dialogs that leaves Escape to the dialog (it closes it there) instead
// of reverting the field.
class PlainTextDelegate : public KeepValueDelegate {
    Q_OBJECT
public:
    using KeepValueDelegate::KeepValueDelegate;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Drives a pair of radio buttons (or one check box) and the enabled state of dependent
// widgets from one boolean value, exposed as the property "checked" for QDataWidgetMapper.
// The group does not listen to the buttons: the dialog writes its model when a button is
// clicked, and the mapper then sets "checked", which re-applies the enabling.
class SpecialOptionButtonGroup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool checked READ getChecked WRITE setChecked USER true)
public:
    SpecialOptionButtonGroup(QAbstractButton* left, QRadioButton* right = nullptr,
                             const QList<QWidget*>& firstAnswerWidgets = {},
                             const QList<QWidget*>& secondAnswerWidgets = {}, QWidget* parent = nullptr);

    bool getChecked() const { return m_value; }
    void setChecked(bool value);

private:
    QPointer<QAbstractButton> m_left;
    QPointer<QRadioButton> m_right;
    QList<QPointer<QWidget>> m_first;
    QList<QPointer<QWidget>> m_second;
    bool m_value = true;
};

// Validator of the script-name fields: empty is Intermediate, a file that exists below
// <package folder>/CLIENT_DATA/ is Acceptable, anything else Invalid. The package folder is
// the text of the owner's label "lblPacketFolder".
class ScriptFileValidator : public QValidator {
    Q_OBJECT
public:
    ScriptFileValidator(QWidget* mainWindow, QLineEdit* field);
    State validate(QString& input, int& pos) const override;

private:
    QPointer<QWidget> m_mainWindow;
    QPointer<QLineEdit> m_field;
};

// Builds the HTML pages and tables of the depot reports.
class HtmlTools {
public:
    using Row = QList<QVariant>; // a null QVariant is a missing value

    static QString HTMLHeader(const QString& title = QString(),
                              const QString& bodybgcolor = QStringLiteral("#ffffff"),
                              const QString& highlightbgcolor = QStringLiteral("#F0F9FF"),
                              const QString& headerbgcolor = QStringLiteral("#007EE5"),
                              const QString& bodytxtcolor = QStringLiteral("#000000"),
                              const QString& headertxtcolor = QStringLiteral("#ffffff"));
    static QString HTMLFooter();
    static QString Array2HTMLTable(const QList<Row>& element_list = {}, const QVariant& colspan = 1,
                                   const QString& title = QString(),
                                   const QString& bodybgcolor = QStringLiteral("#ffffff"),
                                   const QString& hightlightbgcolor = QStringLiteral("#F0F9FF"),
                                   const QString& headerbgcolor = QStringLiteral("#007EE5"),
                                   const QString& bodytxtcolor = QStringLiteral("#000000"),
                                   const QString& headertxtcolor = QStringLiteral("#ffffff"),
                                   bool headers_on = true, bool only_table = false);
};

// Something whose own message texts depend on the language (windows, dialogs, controllers).
class Retranslatable {
public:
    virtual ~Retranslatable() = default;
    virtual void retranslateMsg() = 0;
};

// Language-change handling shared by every window and dialog. A window calls
// handleChangeEvent() from its changeEvent(); on a language change the form's texts are
// re-applied (retranslateUi), then the window's own retranslateMsg, then the owning
// controller's. A failure inside any of them is ignored.
class EventMixin : public Retranslatable {
public:
    KYT_LOGGER("Kyt.gui.utilities.EventMixin")

    void retranslateMsg() override {}
    // The controller whose retranslateMsg runs after the window's (if it is Retranslatable).
    void setEventOwner(QObject* owner) { m_eventOwner = owner; }
    QObject* eventOwner() const { return m_eventOwner; }

protected:
    // The form's retranslateUi (each window: m_ui.retranslateUi(this)).
    virtual void retranslateUi() = 0;
    // True when the event was a language change (it has been handled then).
    bool handleChangeEvent(QEvent* event);

private:
    QPointer<QObject> m_eventOwner;
};

// Owner of the installed translation catalogues: one per process. Qt's own catalogues come
// from the system's translation folder, the application's from the resource folder :locale/.
class Translator : public QObject {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.utilities.Translator")

    // The process's translator; the first call creates it on app (default: the running
    // application) with the catalogue prefix, later calls return it unchanged.
    static Translator* instance(QCoreApplication* app = nullptr,
                                const QString& prefix = QStringLiteral("veskcrateforge"));

    // "System" or a language code of two or more lower-case letters.
    void install_translations(const QString& language);
    // Fills the combo box with "System" and the languages of the embedded catalogues, sorted
    // through a proxy model owned by the dialog ("sortFilterProxyModelLanguage"); a change of
    // the selection installs that language.
    void setup_language_combobox(QWidget* dialog, QComboBox* combobox);

    QString current_language() const { return m_currentLanguage; }
    QString system_language() const { return m_systemLanguage; }
    QString qt_translation_path() const { return m_qtPath; }
    QString app_translation_path() const { return m_appPath; }
    QString prefix() const { return m_prefix; }
    // Languages of the embedded application catalogues ("de", ...), sorted.
    QStringList available_languages() const;

public slots:
    void on_comboBoxLanguage_currentIndexChanged(int index);

private:
    Translator(QCoreApplication* app, const QString& prefix);
    void removeInstalled();

    enum Slot { QtSlot, QtBaseSlot, QtWebEngineSlot, QtHelpSlot, QtMultimediaSlot, AppSlot, SlotCount };
    QPointer<QCoreApplication> m_app;
    QString m_prefix;
    QString m_qtPath;
    QString m_appPath;
    QString m_systemLanguage;
    QString m_currentLanguage = QStringLiteral("en");
    std::array<std::unique_ptr<QTranslator>, SlotCount> m_slots;
    QPointer<QComboBox> m_combobox;
    QPointer<QWidget> m_dialog;
};

// Makes the images, style resources and catalogues of the GUI library available; every
// executable and test that uses the GUI library calls it once (resources of a static
// library are otherwise dropped by the linker).
void initGuiResources();

// F1 in a dialog clicks the dialog's help button, which opens the dialog's own page of the
// manual: the button named btnHelp, or one that carries the property helpButton. One filter on
// the application serves every dialog; install() adds it once.
class HelpKeyFilter : public QObject {
    Q_OBJECT
public:
    static void install();
    // The help button of a dialog, or null.
    static QAbstractButton* helpButtonOf(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace kyt
