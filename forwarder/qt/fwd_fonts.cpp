/*
 * Keeps one process-wide list of font families and feeds it to the tool-bar boxes. The first
 * acquire reads the families from Qt and the last release drops them, so lookups find entries only
 * in between. A chosen name goes through FindFontEntry to an entry and through GetLogFont to a
 * LogFont, whose size and style the caller may replace.
 */
#include "forwarder/qt/fwd_fonts.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include "common/qt/screen_font.h"

namespace qim {

namespace {

struct Table {
    std::vector<FontEntry> entries;
    int references = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

void AcquireFontTable() {
    Table& table = TheTable();
    if (table.references == 0) {
        table.entries.clear();
        for (const QString& family : QFontDatabase::families()) {
            if (static_cast<int>(table.entries.size()) == FONTTABLE_MAX) break;
            table.entries.push_back(
                FontEntry{QFont(family), family.left(LF_FACESIZE - 1).toStdString()});
        }
    }
    ++table.references;
}

void ReleaseFontTable() {
    Table& table = TheTable();
    // A release without an acquire is ignored; otherwise the count would go negative and the next
    // acquire would skip the enumeration.
    if (table.references == 0) return;
    if (--table.references == 0) table.entries.clear();
}

const std::vector<FontEntry>& FontTable() {
    return TheTable().entries;
}

int FontTableReferences() {
    return TheTable().references;
}

void FillFontNameList(QComboBox* list) {
    auto* gadget = qobject_cast<TComboBoxAsGadget*>(list);
    for (const FontEntry& entry : FontTable()) {
        const QString face = QString::fromStdString(entry.faceName);
        if (gadget != nullptr) {
            gadget->AddString(face);
        } else {
            list->addItem(face);
        }
    }
}

int FindFontEntry(const std::string& face) {
    const std::vector<FontEntry>& entries = FontTable();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].faceName.compare(0, face.size(), face) == 0) return static_cast<int>(i);
    }
    // The same value as a hit on the first entry, and no valid index in an empty table, so callers
    // must check for entries first.
    return 0;
}

bool GetLogFont(LogFont& font, const FontEntry& entry) {
    if (entry.faceName.empty()) return false;
    const QFontInfo info(entry.font);
    font = LogFont{};
    // Negative by the LOGFONT convention: the height of the characters, not of the line, so 16
    // pixels become -16.
    font.height = -info.pixelSize();
    font.weight = static_cast<int>(info.weight());
    font.italic = info.italic() ? 1 : 0;
    font.charSet = CharSetOfFace(QString::fromStdString(entry.faceName));
    font.faceName = entry.faceName;
    return true;
}

const std::vector<const char*>& FontSizes() {
    static const std::vector<const char*> sizes{"5",  "6",  "7",  "8",  "9",  "10", "11",
                                                "12", "14", "16", "18", "20", "22", "24",
                                                "26", "28", "36", "48", "72"};
    return sizes;
}

TComboBoxAsGadget::TComboBoxAsGadget(int id, int width, int dropHeight, bool sorted,
                                     QWidget* parent)
    : QComboBox(parent), id_(id), sorted_(sorted) {
    setProperty("id", id);
    setEditable(false);
    setFixedWidth(width);
    // A drop height of 150 with a 16-pixel font shows 9 rows; the result is at least 1.
    setMaxVisibleItems(std::max(1, dropHeight / std::max(1, fontMetrics().height())));
    // activated comes only from the user's choice, so SelectByPrefix can set the selection without
    // sending a command.
    connect(this, &QComboBox::activated, this, [this](int) { emit SelectionChanged(id_); });
}

void TComboBoxAsGadget::AddString(const QString& text) {
    if (!sorted_) {
        addItem(text);
        return;
    }
    int at = 0;
    while (at < count() && itemText(at).compare(text, Qt::CaseInsensitive) <= 0) ++at;
    insertItem(at, text);
}

int TComboBoxAsGadget::SelectByPrefix(const QString& prefix) {
    const int n = count();
    int found = -1;
    for (int step = 1; step <= n && found < 0; ++step) {
        // Step runs from 1 to n, so three items are tried as 1, 2, 0; an empty box skips the loop
        // and never divides by zero.
        const int i = step % n;
        if (itemText(i).startsWith(prefix, Qt::CaseInsensitive)) found = i;
    }
    setCurrentIndex(found);
    return found;
}

QString TComboBoxAsGadget::SelectedText() const {
    return currentIndex() < 0 ? QString() : currentText();
}

}  // namespace qim
