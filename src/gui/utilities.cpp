/*
 * Implements the shared GUI helpers: a mapper delegate, row-marking table models, an option-button
 * group, a script-file validator, HTML report builders, language switching and an F1 filter for
 * dialogs. The delegate stores the text it showed as a dynamic property on the editor and compares
 * against it when writing back. Both table models send each added row through prepare_row, and a
 * bulk replace does so inside one model reset. Translator is a single process-wide object held by
 * a function-static QPointer. Each install_translations call removes the previous catalogues
 * before loading new ones, and a change of the language combo box triggers such a call.
 */
#include "utilities.h"

#include "tools.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStandardItem>
#include <QTextEdit>

// Q_INIT_RESOURCE declares functions in the global namespace, so it cannot be used inside kyt.
static void initGuiResourcesGlobal() {
    // Each call registers one compiled resource file by its base name. Translator reads :locale/,
    // so these must run before it lists or loads catalogues.
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(locale);
    Q_INIT_RESOURCE(scripttree);
}

namespace kyt {

// ---- KeepValueDelegate ---------------------------------------------------------------------

namespace {
// Dynamic property on the editor that holds the text editorText returned right after
// setEditorData. setModelData compares against it to recognise a widget the user did not touch.
const char* const kShownProperty = "kytShownValue";
// Only a QComboBox with a true valuesInData property counts. Any other widget with that property
// is treated like a plain widget.
bool valuesInData(const QWidget* editor) {
    return qobject_cast<const QComboBox*>(editor) && editor->property("valuesInData").toBool();
}
} // namespace

// Tries a data-backed combo box first (its current item's data), then the two text editors by
// their plain text, and last the widget's user property. A widget without a user property yields
// an empty string.
QString KeepValueDelegate::editorText(const QWidget* editor) {
    if (valuesInData(editor))
        return static_cast<const QComboBox*>(editor)->currentData().toString();
    if (const auto* edit = qobject_cast<const QTextEdit*>(editor))
        return edit->toPlainText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(editor))
        return plain->toPlainText();
    const QMetaProperty user = editor->metaObject()->userProperty();
    if (!user.isValid())
        return QString();
    const QVariant value = user.read(editor);
    // Checked before toString, so a checked check box gives "True" rather than QVariant's
    // lower-case "true".
    if (value.type() == QVariant::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

void KeepValueDelegate::showValue(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    // A text editor keeps no carriage returns; an equal text is not set again (the cursor stays).
    QString shownForm = text;
    // Normalised copy used only for comparison: "a\r\nb" and "a\rb" both become "a\nb", the form
    // the editor reports after holding either. The editor itself is still given the raw text.
    shownForm.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (auto* edit = qobject_cast<QTextEdit*>(editor)) {
        if (edit->toPlainText() != shownForm)
            edit->setPlainText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
        if (plain->toPlainText() != shownForm)
            plain->setPlainText(text);
    } else if (valuesInData(editor) && static_cast<QComboBox*>(editor)->findData(text) >= 0) {
        auto* combo = static_cast<QComboBox*>(editor);
        combo->setCurrentIndex(combo->findData(text));
    } else {
        // Default path: the EditRole value goes into the widget's user property.
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

// The remembered text is read back from the widget after it has been filled. It is therefore the
// widget's own form of the value (for example a combo box lacking the entry), not the stored one.
void KeepValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    showValue(editor, index);
    editor->setProperty(kShownProperty, editorText(editor));
}

// Writes only when the widget's text differs both from what was shown and from what the model
// holds. A widget that never went through setEditorData has no remembered text and is compared
// with the model only.
void KeepValueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    const QString text = editorText(editor);
    const QVariant shown = editor->property(kShownProperty);
    if (shown.isValid() && shown.toString() == text)
        return; // untouched: the stored value stays, whatever the widget made of it
    if (index.data(Qt::EditRole).toString() != text)
        model->setData(index, text, Qt::EditRole);
}

bool PlainTextDelegate::eventFilter(QObject* watched, QEvent* event) {
    // Returning false without calling the base filter keeps the base delegate from taking Escape
    // to revert the editor. The key then travels on to the editor and its dialog.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return false;
    return KeepValueDelegate::eventFilter(watched, event);
}

void initGuiResources() {
    // A function-local static is initialised once per process however often this is called. The
    // comma expression performs the registration and yields true.
    static const bool done = (initGuiResourcesGlobal(), true);
    Q_UNUSED(done)
}

// ---- TableModel ----------------------------------------------------------------------------

TableModel::TableModel(int rows, int columns, QObject* parent)
    : QStandardItemModel(rows, columns, parent) {}

// removeRows deletes the old items. Each new row goes through prepare_row and then the base
// appendRow, not VeskProductTableModel::appendRow, so a row is prepared exactly once on either
// route.
void TableModel::replace_rows(const QList<QList<QStandardItem*>>& rows) {
    beginResetModel();
    {
        // The reset tells the views everything: the removal and the insertions stay quiet.
        const QSignalBlocker blocker(this);
        // The blocker's scope closes before endResetModel, so the reset's end signal still reaches
        // the views.
        removeRows(0, rowCount());
        for (const QList<QStandardItem*>& items : rows) {
            prepare_row(items);
            QStandardItemModel::appendRow(items);
        }
    }
    endResetModel();
}

// The base class leaves rows unchanged.
void TableModel::prepare_row(const QList<QStandardItem*>& items) {
    Q_UNUSED(items)
}

// ---- VeskProductTableModel ------------------------------------------------------------

VeskProductTableModel::VeskProductTableModel(int rows, int columns, QObject* parent)
    : TableModel(rows, columns, parent) {}

void VeskProductTableModel::set_error_color(const QColor& color) {
    m_errorColor = QBrush(color);
}

void VeskProductTableModel::set_error_color(const QString& colorName) {
    set_error_color(QColor(colorName));
}

// Duplicates are detected case-sensitively, so "Error" and "ERROR" are both kept, although
// matching ignores case.
void VeskProductTableModel::append_error_marker(const QString& marker) {
    if (!m_markers.contains(marker))
        m_markers.append(marker);
}

void VeskProductTableModel::set_error_column(int column) {
    m_column = column;
}

// Markers are tried in insertion order with both sides upper-cased, so "error" matches a cell
// "Status: ERROR". The search returns false at once on a row without a usable item at the set
// column, or, without a column, on the first null item met before a match. Later cells and markers
// are then not examined.
bool VeskProductTableModel::rowMatches(const QList<QStandardItem*>& items) const {
    for (const QString& marker : m_markers) {
        const QString needle = marker.toUpper();
        // Presence, not value, decides, so column 0 restricts the search to the first column.
        if (m_column) {
            // A row without an item at the marker column ends the search: not marked.
            if (*m_column < 0 || *m_column >= items.size() || !items.at(*m_column))
                return false;
            if (items.at(*m_column)->text().toUpper().contains(needle))
                return true;
        } else {
            for (const QStandardItem* item : items) {
                if (!item)
                    return false;
                if (item->text().toUpper().contains(needle))
                    return true;
            }
        }
    }
    return false;
}

// Only rows added after a change of markers, column or colour get the new rule; rows already in
// the model keep their foreground. Non-matching rows keep their own colour.
void VeskProductTableModel::prepare_row(const QList<QStandardItem*>& items) {
    if (rowMatches(items)) {
        for (QStandardItem* item : items) {
            if (item)
                item->setForeground(m_errorColor);
        }
    }
}

// This hides rather than overrides QStandardItemModel::appendRow. Only calls made through this
// class or a subclass apply the marker rule.
void VeskProductTableModel::appendRow(const QList<QStandardItem*>& items) {
    prepare_row(items);
    QStandardItemModel::appendRow(items);
}

// ---- SpecialOptionButtonGroup --------------------------------------------------------------

SpecialOptionButtonGroup::SpecialOptionButtonGroup(QAbstractButton* left, QRadioButton* right,
                                                   const QList<QWidget*>& firstAnswerWidgets,
                                                   const QList<QWidget*>& secondAnswerWidgets,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_left(left)
    , m_right(right) {
    // Held as QPointer, so a widget deleted later becomes null and setChecked skips it.
    for (QWidget* w : firstAnswerWidgets)
        m_first.append(w);
    for (QWidget* w : secondAnswerWidgets)
        m_second.append(w);
    // Only a mapping target: the buttons and dependent widgets belong to the dialog's form.
    hide();
}

// true: left checked, right unchecked, first list enabled, second disabled; false reverses all
// four. The constructor never calls this, so the widgets keep their built state until the mapper
// first sets the property.
void SpecialOptionButtonGroup::setChecked(bool value) {
    m_value = value;
    if (m_left)
        m_left->setChecked(value);
    if (m_right)
        m_right->setChecked(!value);
    for (const auto& w : m_first) {
        if (w)
            w->setEnabled(value);
    }
    for (const auto& w : m_second) {
        if (w)
            w->setEnabled(!value);
    }
}

// ---- ScriptFileValidator ---------------------------------------------------------------------

ScriptFileValidator::ScriptFileValidator(QWidget* mainWindow, QLineEdit* field)
    : QValidator(field)
    , m_mainWindow(mainWindow)
    , m_field(field) {}

// The folder is read from the label on every validation, so a changed package folder applies from
// the next keystroke. Without the window or the label the folder is empty and the lookup starts
// from "/CLIENT_DATA/".
QValidator::State ScriptFileValidator::validate(QString& input, int& pos) const {
    Q_UNUSED(pos)
    if (input.isEmpty())
        return Intermediate;
    QString folder;
    if (m_mainWindow) {
        if (const auto* label = m_mainWindow->findChild<QLabel*>(QStringLiteral("lblPacketFolder")))
            folder = label->text();
    }
    // A label text such as "C:\pkg" becomes "C:/pkg" before "/CLIENT_DATA/" is appended, and
    // Helper::concat_path_native then joins the input. A directory yields Invalid because only
    // isFile counts.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = Helper::concat_path_native(folder + QStringLiteral("/CLIENT_DATA/"), input);
    return QFileInfo(path).isFile() ? Acceptable : Invalid;
}

// ---- HtmlTools ---------------------------------------------------------------------------------

QString HtmlTools::HTMLHeader(const QString& title, const QString& bodybgcolor,
                              const QString& highlightbgcolor, const QString& headerbgcolor,
                              const QString& bodytxtcolor, const QString& headertxtcolor) {
    // Escaped once and used both in <title> and in the heading.
    const QString escapedTitle = title.toHtmlEscaped();
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<title>") + escapedTitle +
                   QStringLiteral("</title>\n");
    // The five arguments replace %1 to %5 in order: header background, header text, body
    // background, body text and highlight colour. They are inserted unescaped.
    html += QStringLiteral(
                "<style type=\"text/css\">\n"
                "table { margin: 1em; border-collapse: collapse; }\n"
                "td, th { padding: .3em; border: 1px #ccc solid; }\n"
                "thead { background: %1; color: %2; }\n"
                "tbody { background: %3; color: %4; }\n"
                "#highlight tr.hilight { background: %5; }\n"
                "h2 { font-size: 100%; }\n"
                "body { font-size: 94%; font-family: Helvetica, Arial, sans-serif; line-height: 100%; }\n"
                "@media print {\n"
                "  h2 { font-size: 94%; }\n"
                "  thead { background: #000000; color: #ffffff; }\n"
                "  body { border: 1px solid #ccc; }\n"
                "}\n"
                "</style>\n")
                .arg(headerbgcolor, headertxtcolor, bodybgcolor, bodytxtcolor, highlightbgcolor);
    // On load, hover handlers on body rows of tables with class "hilite" set the row class
    // "hilight", which the "#highlight tr.hilight" rule above colours.
    html += QStringLiteral("<script type=\"text/javascript\">\n"
                           "window.onload = function() {\n"
                           "  var tables = document.getElementsByTagName('table');\n"
                           "  for (var t = 0; t < tables.length; t++) {\n"
                           "    if (tables[t].className != 'hilite') continue;\n"
                           "    var rows = tables[t].getElementsByTagName('tr');\n"
                           "    for (var r = 0; r < rows.length; r++) {\n"
                           "      if (rows[r].parentNode.nodeName != 'TBODY') continue;\n"
                           "      rows[r].onmouseover = function() { this.className = 'hilight'; };\n"
                           "      rows[r].onmouseout = function() { this.className = ''; };\n"
                           "    }\n"
                           "  }\n"
                           "};\n"
                           "</script>\n"
                           "</head>\n<body>\n");
    // An empty title still produces an empty <title> but no heading.
    if (!title.isEmpty())
        html += QStringLiteral("<h2 align=\"center\">") + escapedTitle + QStringLiteral("</h2>\n");
    return html;
}

QString HtmlTools::HTMLFooter() {
    // Closes what HTMLHeader opened; the leading CRLF separates it from the table.
    return QStringLiteral("\r\n</body></html>");
}

// Example with headers_on: rows [[Name, Size], [a, 1, x], [b]] give columns = 3, taken from the
// first data row. That yields two header cells, a row a|1|x and a row b with two empty cells.
// Cells beyond the column count are dropped. An empty list, or a header with no data, returns an
// empty string even when a whole page was asked for.
QString HtmlTools::Array2HTMLTable(const QList<Row>& element_list, const QVariant& colspan,
                                   const QString& title, const QString& bodybgcolor,
                                   const QString& hightlightbgcolor, const QString& headerbgcolor,
                                   const QString& bodytxtcolor, const QString& headertxtcolor,
                                   bool headers_on, bool only_table) {
    if (element_list.isEmpty())
        return QString();
    // The header row may be shorter than the data rows: count columns on the first data row.
    const int countRow = headers_on ? 1 : 0;
    if (element_list.size() <= countRow)
        return QString();
    const int columns = element_list.at(countRow).size();
    const auto cellText = [](const QVariant& v) {
        // A null value becomes an empty cell; every other value is HTML-escaped.
        return v.isNull() ? QString() : v.toString().toHtmlEscaped();
    };

    QString header;
    if (headers_on) {
        const Row& head = element_list.first();
        for (int c = 0; c < columns && c < head.size(); ++c) {
            // The same colspan is written on every header cell.
            header += QStringLiteral("<th align=\"left\" colspan=\"") + colspan.toString().toHtmlEscaped() +
                      QStringLiteral("\">") + cellText(head.at(c)) + QStringLiteral("</th>");
        }
    }
    QString body;
    for (int r = countRow; r < element_list.size(); ++r) {
        const Row& row = element_list.at(r);
        body += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c)
            body += QStringLiteral("<td>") + (c < row.size() ? cellText(row.at(c)) : QString()) +
                    QStringLiteral("</td>");
        body += QStringLiteral("</tr>\n");
    }
    // The thead row is written even without headers, then as an empty <tr></tr>.
    const QString table = QStringLiteral("<p align=\"left\">\n<table class=\"hilite\" id=\"highlight\" "
                                         "style=\"width: 80%;\">\n<thead>\n<tr>") +
                          header + QStringLiteral("</tr>\n</thead>\n<tbody>\n") + body +
                          QStringLiteral("</tbody>\n</table>\n</p>\n");
    if (only_table)
        return table;
    // The table is wrapped between HTMLHeader and HTMLFooter, with the colours passed through.
    return HTMLHeader(title, bodybgcolor, hightlightbgcolor, headerbgcolor, bodytxtcolor, headertxtcolor) +
           table + HTMLFooter();
}

// ---- EventMixin --------------------------------------------------------------------------------

bool EventMixin::handleChangeEvent(QEvent* event) {
    // Any other event returns false so the caller can hand it on to its base changeEvent.
    if (!event || event->type() != QEvent::LanguageChange)
        return false;
    logger().debug(QStringLiteral("Retranslating ui..."));
    // A window half built or a controller in a transient state must not break a language switch.
    try {
        // Each step has its own try, so a throw in one still lets the later ones run, in the order
        // form, window, owner.
        retranslateUi();
    } catch (...) {
    }
    try {
        retranslateMsg();
    } catch (...) {
    }
    // A deleted owner leaves the QPointer null, and an owner that is not Retranslatable fails the
    // cast; either way the step is skipped.
    if (auto* owner = dynamic_cast<Retranslatable*>(m_eventOwner.data())) {
        try {
            owner->retranslateMsg();
        } catch (...) {
        }
    }
    return true;
}

// ---- Translator --------------------------------------------------------------------------------

namespace {
// Function-local so it exists before first use. It turns null when the translator is destroyed
// together with its parent, and the next instance() then builds a new one.
QPointer<Translator>& sharedTranslator() {
    static QPointer<Translator> t;
    return t;
}

// Anchored, with the prefix escaped: for "veskcrateforge", "veskcrateforge_de.qm" captures "de",
// while "veskcrateforge_pt_BR.qm" does not match.
QRegularExpression catalogueRegex(const QString& prefix) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(prefix) +
                                                                  QStringLiteral("_([a-z]{2,})\\.qm")));
}
} // namespace

// app and prefix count only when an instance is created. Resources are registered first because
// the constructor and the catalogue lookups read :locale/.
Translator* Translator::instance(QCoreApplication* app, const QString& prefix) {
    QPointer<Translator>& t = sharedTranslator();
    if (!t) {
        initGuiResources();
        t = new Translator(app ? app : QCoreApplication::instance(), prefix);
    }
    return t;
}

// The system language is the first two letters of the locale name, e.g. "de_DE" gives "de".
Translator::Translator(QCoreApplication* app, const QString& prefix)
    : QObject(app)
    , m_app(app)
    , m_prefix(prefix)
    , m_appPath(QStringLiteral(":locale/"))
    , m_systemLanguage(QLocale::system().name().left(2)) {
#ifdef Q_OS_WIN
    m_qtPath = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#else
    const QString systemFolder = QStringLiteral("/usr/share/qt5/translations/");
    if (QFileInfo(systemFolder).isDir()) {
        m_qtPath = systemFolder;
    } else {
        for (const QString& libPath : QCoreApplication::libraryPaths()) {
            // E.g. "/opt/qt/plugins/../translations" cleans to "/opt/qt/translations"; the first
            // existing folder wins. If none exists the Qt path stays empty, and
            // install_translations then loads no Qt catalogues.
            const QString candidate = QDir(libPath).absoluteFilePath(QStringLiteral("../translations"));
            if (QFileInfo(candidate).isDir()) {
                m_qtPath = QDir::cleanPath(candidate);
                break;
            }
        }
    }
#endif
}

// Each translator is detached from the application before reset deletes it, and its slot is left
// empty.
void Translator::removeInstalled() {
    for (auto& slot : m_slots) {
        if (slot) {
            QCoreApplication::removeTranslator(slot.get());
            slot.reset();
        }
    }
}

QStringList Translator::available_languages() const {
    const QRegularExpression re = catalogueRegex(m_prefix);
    QStringList languages;
    // Lists the embedded resource folder, not the disk.
    for (const QString& name : QDir(m_appPath).entryList(QDir::Files)) {
        const auto match = re.match(name);
        if (match.hasMatch())
            languages << match.captured(1);
    }
    languages.sort();
    return languages;
}

// Starts by removing the current catalogues, so an empty result leaves the application
// untranslated. The current language takes the first two letters of the chosen locale's name, e.g.
// "en_US" gives "en".
void Translator::install_translations(const QString& language) {
    removeInstalled();

    QLocale locale;
    // "System" uses the system locale only when an embedded catalogue exists for its language;
    // otherwise it falls back to English.
    if (language == QLatin1String("System")) {
        if (available_languages().contains(m_systemLanguage)) {
            locale = QLocale::system();
        } else {
            logger().debug(
                QStringLiteral("No language file for system locale found. Falling back to English."));
            locale = QLocale(QStringLiteral("en"));
        }
    } else {
        locale = QLocale(language);
    }
    // Qt's own widgets (calendars, date, time and number fields) follow the default locale: every
    // widget that has no locale of its own takes the new one from the change event.
    QLocale::setDefault(locale);
    if (QCoreApplication::instance()) {
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    }

    // A slot stays empty when the folder is empty or no file for the locale loads. A translator
    // that failed to load is freed when the lambda returns.
    const auto load = [&](Slot slot, const QString& baseName, const QString& folder) {
        auto translator = std::make_unique<QTranslator>();
        if (!folder.isEmpty() &&
            translator->load(locale, baseName, QStringLiteral("_"), folder, QStringLiteral(".qm"))) {
            logger().debug(QStringLiteral("Translation file loaded: ") + translator->filePath());
            m_slots[slot] = std::move(translator);
        }
    };
    load(QtSlot, QStringLiteral("qt"), m_qtPath);
    load(QtBaseSlot, QStringLiteral("qtbase"), m_qtPath);
    load(QtWebEngineSlot, QStringLiteral("qtwebengine"), m_qtPath);
    load(QtHelpSlot, QStringLiteral("qt_help"), m_qtPath);
    load(QtMultimediaSlot, QStringLiteral("qtmultimedia"), m_qtPath);
    load(AppSlot, m_prefix, m_appPath);

    // Qt searches the most recently installed translator first, so the application catalogue
    // installed last takes precedence. Catalogues that loaded but are empty are not installed.
    for (Slot slot : {QtSlot, QtBaseSlot, QtHelpSlot, QtMultimediaSlot, QtWebEngineSlot, AppSlot}) {
        if (m_slots[slot] && !m_slots[slot]->isEmpty())
            QCoreApplication::installTranslator(m_slots[slot].get());
    }
    m_currentLanguage = locale.name().left(2);
}

// A different earlier combo box is disconnected from this object first. The signal blocker keeps
// the refill from triggering an install.
void Translator::setup_language_combobox(QWidget* dialog, QComboBox* combobox) {
    if (!combobox)
        return;
    if (m_combobox && m_combobox != combobox)
        disconnect(m_combobox, nullptr, this, nullptr);
    m_dialog = dialog;
    m_combobox = combobox;

    // On a second call the combo box already shows our proxy: refill its source model.
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(combobox->model());
    auto* source = qobject_cast<QStandardItemModel*>(proxy ? proxy->sourceModel() : combobox->model());
    const QSignalBlocker blocker(combobox);
    if (!source) {
        source = new QStandardItemModel(combobox);
        combobox->setModel(source);
        proxy = nullptr;
    }
    source->clear();
    // "System" carries empty data; each catalogue item carries its resource path, e.g.
    // ":locale/veskcrateforge_de.qm".
    auto* system = new QStandardItem(QStringLiteral("System"));
    system->setData(QString(), Qt::UserRole);
    source->appendRow(system);
    const QRegularExpression re = catalogueRegex(m_prefix);
    for (const QString& name : QDir(m_appPath).entryList(QDir::Files, QDir::Name)) {
        const auto match = re.match(name);
        if (!match.hasMatch())
            continue;
        auto* item = new QStandardItem(match.captured(1));
        item->setData(QString(m_appPath + name), Qt::UserRole);
        source->appendRow(item);
    }

    if (!proxy) {
        // The proxy belongs to the dialog when one is given, otherwise to the combo box.
        proxy = new QSortFilterProxyModel(dialog ? static_cast<QObject*>(dialog) : combobox);
        proxy->setObjectName(QStringLiteral("sortFilterProxyModelLanguage"));
        // setModel deletes a model the combo box owns: hand the source to the proxy first.
        source->setParent(proxy);
        proxy->setSourceModel(source);
        combobox->setModel(proxy);
        if (dialog)
            dialog->setProperty("sortFilterProxyModelLanguage", QVariant::fromValue<QObject*>(proxy));
    }
    // Case-sensitive ordering puts "System" before the lower-case codes, because 'S' sorts before
    // every lower-case letter.
    proxy->setSortCaseSensitivity(Qt::CaseSensitive);
    proxy->sort(0, Qt::AscendingOrder);

    // UniqueConnection keeps repeated calls with the same combo box from connecting twice.
    connect(combobox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Translator::on_comboBoxLanguage_currentIndexChanged, Qt::UniqueConnection);
}

// Uses the displayed text, so "System" selects the system option and an empty combo box installs
// nothing.
void Translator::on_comboBoxLanguage_currentIndexChanged(int index) {
    Q_UNUSED(index)
    if (!m_combobox)
        return;
    const QString language = m_combobox->currentText();
    if (!language.isEmpty())
        install_translations(language);
}

// ---- HelpKeyFilter ------------------------------------------------------------------------

void HelpKeyFilter::install() {
    // Installation happens at most once while the filter exists, and not at all before an
    // application object exists.
    static QPointer<HelpKeyFilter> filter;
    QCoreApplication* app = QCoreApplication::instance();
    if (filter || !app)
        return;
    filter = new HelpKeyFilter(app);
    app->installEventFilter(filter);
}

QAbstractButton* HelpKeyFilter::helpButtonOf(QWidget* window) {
    if (!window)
        return nullptr;
    // findChildren searches all descendants; the first match in its order wins.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Only the window's own buttons: a dialog may hold another dialog as a child.
        if (button->window() != window)
            continue;
        if (button->objectName() == QLatin1String("btnHelp") || button->property("helpButton").toBool())
            return button;
    }
    return nullptr;
}

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Both the shortcut check and the key press pass through; events for non-widget objects are
    // ignored.
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // F1 with any modifier, e.g. Shift+F1, is left alone.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    QWidget* window = static_cast<QWidget*>(watched)->window();
    // Only dialog windows qualify, so F1 in the main window keeps its own handling.
    if (!qobject_cast<QDialog*>(window))
        return false;
    QAbstractButton* button = helpButtonOf(window);
    // A hidden or disabled help button lets the key go on as usual.
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The key is the dialog's: a shortcut of the window below (the main window's F1) must
        // not take it first.
        event->accept();
        return true;
    }
    // Reached on the key press itself, after the shortcut check has claimed the key.
    button->click();
    return true;
}

} // namespace kyt
