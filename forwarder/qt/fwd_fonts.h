// The forwarder's table of installed font families, shared by reference count, and the
// combo boxes of the tool bar that choose the monitor panes' face and size.
#pragma once

#include <QComboBox>
#include <QFont>
#include <string>
#include <vector>

#include "common/qt/font_block.h"

namespace qim {

inline constexpr int FONTTABLE_MAX = 500;
inline constexpr int CM_FONTNAME = 2500;
inline constexpr int CM_FONTSIZE = 2510;
inline constexpr int CM_FONTS = 625;

struct FontEntry {
    QFont font;            // made from the family's logical font
    std::string faceName;  // at most 31 characters
};

// The first acquisition enumerates the screen's families (at most 500, in the order the
// platform reports them); the last release deletes the entries.
void AcquireFontTable();
void ReleaseFontTable();
const std::vector<FontEntry>& FontTable();
int FontTableReferences();

// Adds every entry's face name, in table order.
void FillFontNameList(QComboBox* list);
// The first entry whose face begins with `face` (case-sensitive); 0 when none does.
int FindFontEntry(const std::string& face);
// The logical font of an entry's font object; false when it could not be filled.
bool GetLogFont(LogFont& font, const FontEntry& entry);

// The sizes of the size box, in their order.
const std::vector<const char*>& FontSizes();

// A combo box on the tool bar: a change of selection by the user sends the box's own id
// as a command. A sorted box keeps its items in name order.
class TComboBoxAsGadget : public QComboBox {
    Q_OBJECT

  public:
    TComboBoxAsGadget(int id, int width, int dropHeight, bool sorted, QWidget* parent = nullptr);

    int Id() const { return id_; }
    // Adds an item at its place (sorted boxes) or at the end.
    void AddString(const QString& text);
    // Selects the first item that begins with `prefix` without regard to case, looking at
    // the items after the first one and then at the first; no selection without a match.
    int SelectByPrefix(const QString& prefix);
    // The selected item's text, empty when none is selected.
    QString SelectedText() const;

  signals:
    void SelectionChanged(int id);

  private:
    int id_;
    bool sorted_;
};

}  // namespace qim
