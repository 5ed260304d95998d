#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>

#include "app/clicker_page.h"
#include "app/hotkey_label.h"
#include "app/palette.h"
#include "app/preview_overlay.h"
#include "app/settings.h"
#include "app/status_label.h"
#include "app/step_history.h"
#include "app/step_list_view.h"
#include "app/switch_button.h"
#include "app/tooltip.h"
#include "capture/picking.h"
#include "capture/recording.h"
#include "platform/services.h"
#include "playback/click_performer.h"
#include "playback/playback.h"
#include "steps/number_text.h"
#include "steps/script_file.h"
#include "steps/step_editing.h"

namespace app {

// Joins by path rules, without checking that the file exists: "tumblewick.ico" with the directory
// /home/u/tw gives /home/u/tw/tumblewick.ico, while an absolute argument replaces the directory
// altogether.
std::string resource_path(const std::string& relative_path) {
  return (resource_directory() / relative_path).string();
}

// Worked out afresh on each call, so where the working directory is the answer, a later change of
// it changes the result too.
std::filesystem::path resource_directory() {
#ifdef TUMBLEWICK_DATA_FROM_BIN
  // An installed program carries its data files in its own data folder, found
  // from where the program itself lies. A program run from the build tree has
  // no such folder and uses the working directory.
  std::error_code error;
  // The link leads to the running executable, whatever the working directory or the way it was
  // started. The error-code form turns a missing /proc into the fallback below instead of an
  // exception.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // If the macro held "../share/d", a program in /usr/bin would get /usr/share/d. The ".." is
    // removed in the text alone, without touching the disk.
    const auto data = (self.parent_path() / TUMBLEWICK_DATA_FROM_BIN).lexically_normal();
    // The folder must also hold the icon, so an unrelated folder that happens to lie at this place
    // is not mistaken for the data folder. An error in either test counts as "not there".
    if (std::filesystem::is_directory(data, error) &&
        std::filesystem::exists(data / "tumblewick.ico", error))
      return data;
  }
#endif
  // Unlike the tests above, this form of current_path throws when the working directory cannot be
  // determined, for instance because it has been deleted.
  return std::filesystem::absolute(std::filesystem::current_path());
}

// Returns false without touching the window when the first image cannot be read. It makes pixmaps,
// so the QApplication must exist by then.
bool set_window_icon(QWidget& window, const std::string& path) {
  // QIcon accepts any file name and fails only when drawn; the image is read
  // here so that an unusable file leaves the default icon in place.
  QImageReader reader(QString::fromStdString(path));
  const QImage image = reader.read();
  if (image.isNull()) return false;
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(image));
  // An icon file may hold the same picture in several sizes. Adding each one lets QIcon choose a
  // close match for the size asked for instead of scaling one image; an unreadable later image is
  // skipped and the rest are kept.
  while (reader.jumpToNextImage()) {
    const QImage next = reader.read();
    if (!next.isNull()) icon.addPixmap(QPixmap::fromImage(next));
  }
  window.setWindowIcon(icon);
  return true;
}

// Fusion draws from the palette, where a desktop's native style may ignore parts of it, so the
// colours below come out alike on different desktops. The application takes ownership of the
// style.
void use_dark_appearance(QApplication& application) {
  application.setStyle(QStyleFactory::create("Fusion"));
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 45));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
  dark.setColor(QPalette::ToolTipBase, QColor(255, 255, 224));
  dark.setColor(QPalette::ToolTipText, Qt::black);
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Button, QColor(60, 60, 60));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  dark.setColor(QPalette::BrightText, Qt::red);
  dark.setColor(QPalette::Link, QColor(ACCENT_COLOR));
  dark.setColor(QPalette::Highlight, QColor(ACCENT_COLOR));
  dark.setColor(QPalette::HighlightedText, QColor(DARK_TEXT));
  dark.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
  // setColor without a group writes the colour to all groups, the disabled one included. The
  // greyed texts must therefore be set after the general ones, or those would overwrite them.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
  }
  application.setPalette(dark);
}

namespace {

// Each block of the column and each row is a frame that draws neither border
// nor background: the window colour behind it shows, so only its children do.
// Labels likewise take only a text colour. Style sheets are kept for the
// rounded widgets: each one costs start-up time.
QFrame* make_frame(QWidget* parent, const char* name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  frame->setFrameShape(QFrame::NoFrame);
  return frame;
}

// Labels draw their text in the WindowText role. It is set for all three groups so that the colour
// stays when the window loses focus or the label is disabled; starting from the widget's own
// palette keeps its other colours.
void set_text_colour(QWidget* widget, const char* colour) {
  QPalette palette = widget->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::WindowText, QColor(colour));
  }
  widget->setPalette(palette);
}

// Layouts otherwise take margins and spacing from the style. Zeroing them leaves the distances to
// the numbers passed to `place` and `place_side`. The layout is installed on the frame, and a
// widget takes just one, so call this once per frame.
QHBoxLayout* row_layout(QFrame* frame) {
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

QVBoxLayout* column_layout(QWidget* widget) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

// A widget with outer space above and below, centred unless told otherwise.
void place(QVBoxLayout* column, QWidget* widget, int above, int below,
           Qt::Alignment alignment = Qt::AlignHCenter) {
  // Spaces of neighbours add up rather than merge: the title's 5 below and the record row's 10
  // above leave 15 pixels between them.
  column->addSpacing(above);
  // With an alignment the widget keeps its preferred width and sits at that side or in the middle;
  // with an empty one it fills the width of the column.
  column->addWidget(widget, 0, alignment);
  column->addSpacing(below);
}

// A widget with outer space on its left and right.
void place_side(QHBoxLayout* row, QWidget* widget, int left, int right) {
  row->addSpacing(left);
  row->addWidget(widget);
  row->addSpacing(right);
}

// A `width` of 0 leaves the button's size policy alone. The accessible name is taken from the text
// once, so code that later changes the text must change that name too if it is to follow.
QPushButton* make_button(QWidget* parent, const char* name, const QString& text, bool main_style,
                         int width = 0) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAccessibleName(text);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setStyleSheet(main_style ? main_button_style() : secondary_button_style());
  if (main_style) {
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
  }
  // The designed width is the least: a longer text (a larger font, another
  // language) widens the button rather than being cut.
  if (width > 0) {
    // The Fixed policy holds the button at its size hint, and the minimum raises a smaller hint.
    // With a width of 150, a hint of 90 gives 150 and, where the row has room, a hint of 180 gives
    // 180.
    button->setMinimumWidth(width);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  return button;
}

QLabel* make_label(QWidget* parent, const char* name, const QString& text, const char* color) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  set_text_colour(label, color);
  return label;
}

// The size is in points, so it follows the screen's font scaling. Where Arial is not installed, Qt
// substitutes another family, and widths may differ.
QFont arial(int size) {
  QFont font("Arial", size);
  font.setBold(true);
  return font;
}

// The mark shows no help by itself: each caller attaches a ToolTip to it and stores that in
// `w.tooltips`.
QLabel* make_help_mark(QWidget* parent, const char* name) {
  auto* mark = make_label(parent, name, " ?", ACCENT_COLOR);
  mark->setFont(arial(10));
  mark->setCursor(Qt::PointingHandCursor);
  return mark;
}

SwitchButton* make_switch(QWidget* parent, const char* name, const QString& text) {
  auto* box = new SwitchButton(text, parent);
  box->setObjectName(name);
  box->setAccessibleName(text);
  return box;
}

// One builder per kind of row. Each makes its widgets, lays them out and adds
// the row to the window's column with the space above and below it.

void add_title(QWidget* window, QVBoxLayout* column, MainWindowWidgets& w) {
  w.title_label = make_label(window, "title_label", QString::fromUtf8("\u25C9 Tumblewick"),
                             ACCENT_COLOR);
  w.title_label->setFont(arial(20));
  place(column, w.title_label, 15, 5);
}

enum class ButtonStyle { secondary, main };

// `button` is the address of the member in MainWindowWidgets that receives the new button. `text`
// is the untranslated source text; it is translated when the row is built, so the table entry must
// mark it with QT_TRANSLATE_NOOP for the translation tools to find it.
struct RowButton {
  QPushButton** button;
  const char* name;
  const char* text;
  int width;  // 0: as wide as its text
};

// A centred row of buttons, 5 pixels of space on each side of every button.
QFrame* add_button_row(QWidget* window, QVBoxLayout* column, const char* frame_name,
                       ButtonStyle style, std::initializer_list<RowButton> buttons, int above,
                       int below) {
  // Neighbours end up 10 pixels apart, with 5 at the ends: buttons of 210 and 170 make a row of 5
  // + 210 + 10 + 170 + 5 = 400 pixels. The frame goes back to the caller, which stores it.
  QFrame* frame = make_frame(window, frame_name);
  auto* row = row_layout(frame);
  for (const RowButton& b : buttons) {
    *b.button = make_button(frame, b.name, MainWindow::tr(b.text), style == ButtonStyle::main,
                            b.width);
    place_side(row, *b.button, 5, 5);
  }
  place(column, frame, above, below);
  return frame;
}

void add_step_list(QWidget* window, QVBoxLayout* column, MainWindowWidgets& w) {
  w.step_list = new StepListView(window);
  w.step_list->setObjectName("step_list");
  w.step_list->setAccessibleName(MainWindow::tr("Steps"));
  place(column, w.step_list, 10, 10);
}

// No validator is set, so the user can leave any text here, the empty one included. Code that
// reads the entry has to parse it and be ready for a failure, as `keep_pause_in` is.
QLineEdit* make_entry(QWidget* parent, const char* name, const QString& text,
                      const QString& accessible_name) {
  auto* entry = new QLineEdit(text, parent);
  entry->setObjectName(name);
  entry->setAccessibleName(accessible_name);
  entry->setFixedWidth(50);
  // The entry is light on the dark window, so TEXT_COLOR serves as its background. %2 stands
  // twice, and both places receive DARK_TEXT: selected text keeps its colour and just the
  // background behind it changes.
  entry->setStyleSheet(
      QString("QLineEdit { background-color: %1; color: %2; border: none; border-radius: 8px;"
              " padding: 3px 6px; selection-background-color: %3; selection-color: %2; }")
          .arg(TEXT_COLOR, DARK_TEXT, ACCENT_COLOR));
  return entry;
}

// Repeat and, beside it, the pause after each click and the speed.
void add_repeat_row(QWidget* window, QVBoxLayout* column, MainWindowWidgets& w) {
  w.repeat_frame = make_frame(window, "repeat_frame");
  auto* row = row_layout(w.repeat_frame);
  w.repeat_label = make_label(w.repeat_frame, "repeat_label", MainWindow::tr("Repeat:"),
                              TEXT_COLOR);
  w.repeat_entry = make_entry(w.repeat_frame, "repeat_entry", "1", MainWindow::tr("Repeat:"));
  w.repeat_help = make_help_mark(w.repeat_frame, "repeat_help");
  row->addWidget(w.repeat_label);
  row->addWidget(w.repeat_entry);
  place_side(row, w.repeat_help, 4, 0);
  w.tooltips.push_back(std::make_unique<ToolTip>(
      w.repeat_help,
      MainWindow::tr("Enter 0 to repeat forever, until you hit Stop or press F9 again.")));

  w.pause_label = make_label(w.repeat_frame, "pause_label", MainWindow::tr("Pause:"), TEXT_COLOR);
  w.pause_entry = make_entry(w.repeat_frame, "pause_entry",
                             QString::fromStdString(steps::float_text(playback::DEFAULT_PAUSE)),
                             MainWindow::tr("Pause:"));
  w.pause_help = make_help_mark(w.repeat_frame, "pause_help");
  place_side(row, w.pause_label, 20, 0);
  row->addWidget(w.pause_entry);
  place_side(row, w.pause_help, 4, 0);
  w.tooltips.push_back(std::make_unique<ToolTip>(
      w.pause_help,
      MainWindow::tr(
          "Seconds to wait after each click and key press, from 0 to 1 (0.1 by default). Some "
          "applications miss a click that follows a move too quickly: raise it for those, or set 0 "
          "for the fastest clicking.")));

  w.speed_label = make_label(w.repeat_frame, "speed_label", MainWindow::tr("Speed:"), TEXT_COLOR);
  w.speed_entry = make_entry(w.repeat_frame, "speed_entry", "1", MainWindow::tr("Speed:"));
  w.speed_help = make_help_mark(w.repeat_frame, "speed_help");
  place_side(row, w.speed_label, 20, 0);
  row->addWidget(w.speed_entry);
  place_side(row, w.speed_help, 4, 0);
  w.tooltips.push_back(std::make_unique<ToolTip>(
      w.speed_help, MainWindow::tr("How fast to play, from 0.1 to 10 (1 by default): 2 plays "
                                   "twice as fast, 0.5 half as fast. Delays, holds and drags "
                                   "follow it; the pause after each click, the countdown and "
                                   "random breaks do not.")));
  place(column, w.repeat_frame, 5, 5);
}

// The three switches, one left-aligned row each, with their hover helps.
void add_switch_rows(QWidget* window, QVBoxLayout* column, MainWindowWidgets& w) {
  w.toggles_container = make_frame(window, "toggles_container");
  auto* toggles = column_layout(w.toggles_container);
  // One entry describes a whole row: where to store the frame and the switch, their object names,
  // and the untranslated texts. The loop below creates the rows in table order, which is thus
  // their order on screen.
  struct SwitchRow {
    QFrame** frame;
    const char* frame_name;
    SwitchButton** box;
    const char* box_name;
    const char* text;
    const char* help;
  };
  const SwitchRow rows[] = {
      {&w.deviation_frame, "deviation_frame", &w.deviation_checkbox, "deviation_checkbox",
       QT_TRANSLATE_NOOP("app::MainWindow", "Random Deviation"),
       QT_TRANSLATE_NOOP(
           "app::MainWindow",
           "When ON, each click lands 1-5 pixels off from its exact recorded spot, in a random "
           "direction. Makes clicks look less perfectly robotic. Too small to miss normal buttons or "
           "icons.")},
      {&w.random_delay_frame, "random_delay_frame", &w.random_delay_checkbox,
       "random_delay_checkbox", QT_TRANSLATE_NOOP("app::MainWindow", "Random Delay"),
       QT_TRANSLATE_NOOP(
           "app::MainWindow",
           "When ON, each click waits an extra random 0-1 seconds on top of its normal delay, so the "
           "timing between clicks isn't perfectly identical every run.")},
      {&w.random_breaks_frame, "random_breaks_frame", &w.random_breaks_checkbox,
       "random_breaks_checkbox", QT_TRANSLATE_NOOP("app::MainWindow", "Random Breaks"),
       QT_TRANSLATE_NOOP(
           "app::MainWindow",
           "When ON, there's a small random chance before each click that Tumblewick pauses for "
           "10-30 seconds, mimicking a real person stepping away or getting distracted mid-task.")},
      {&w.record_keys_frame, "record_keys_frame", &w.record_keys_checkbox, "record_keys_checkbox",
       QT_TRANSLATE_NOOP("app::MainWindow", "Record Keys"),
       QT_TRANSLATE_NOOP(
           "app::MainWindow",
           "When ON, a recording also records the keys you type: text as Type steps, other keys "
           "and combinations as Key steps. Anything typed meanwhile lands in the script file, "
           "passwords included. The record and play hotkeys are never recorded.")},
  };
  for (const auto& r : rows) {
    *r.frame = make_frame(w.toggles_container, r.frame_name);
    *r.box = make_switch(*r.frame, r.box_name, MainWindow::tr(r.text));
    // Aligned left, the switch keeps its own width instead of stretching over the row, so the
    // empty space beside it neither toggles it nor brings up its help.
    row_layout(*r.frame)->addWidget(*r.box, 0, Qt::AlignLeft);
    place(toggles, *r.frame, 3, 3, Qt::AlignLeft);
    w.tooltips.push_back(std::make_unique<ToolTip>(*r.box, MainWindow::tr(r.help)));
  }
  place(column, w.toggles_container, 5, 5);
}

void add_play_button(QWidget* window, QVBoxLayout* column, MainWindowWidgets& w) {
  w.play_button = make_button(window, "play_button", MainWindow::tr("Play"), true, 200);
  // Starts from the font that make_button has set, so the family is kept and just the size grows.
  QFont font = w.play_button->font();
  font.setPointSize(15);
  font.setBold(true);
  w.play_button->setFont(font);
  place(column, w.play_button, 10, 10);
}

void add_status_line(QWidget* window, QVBoxLayout* column, MainWindowWidgets& w) {
  w.status_label = new StatusLabel(MainWindow::tr("Ready."), window);
  w.status_label->setObjectName("status_label");
  set_text_colour(w.status_label, TEXT_COLOR);
  w.status_label->setAlignment(Qt::AlignCenter);
  w.status_label->setWordWrap(false);
  // Ignoring the text's width keeps a long message from widening the window or raising its least
  // width. With wrapping off as well, the line does not grow in height and push the rows below it
  // down.
  w.status_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // The empty alignment lets the label span the column; a centred one would be held to the width
  // of its text. The text itself is centred by the label's own setting.
  place(column, w.status_label, 10, 10, {});
}

// The hotkey box: its title with a help mark, then a row per hotkey. It
// stretches with the window, 20 pixels in from each side.
void add_hotkey_box(QWidget* window, QVBoxLayout* column, MainWindowWidgets& w) {
  w.hotkey_section = new QFrame(window);
  w.hotkey_section->setObjectName("hotkey_section");
  // The selector names this one frame. QLabel derives from QFrame, so a plain "QFrame" rule would
  // put the border and background on the rows and labels inside as well.
  w.hotkey_section->setStyleSheet(
      QString("QFrame#hotkey_section { background-color: %1; border: 1px solid %2;"
              " border-radius: 14px; }")
          .arg(BG_COLOR, ACCENT_COLOR));
  auto* box = column_layout(w.hotkey_section);
  box->setContentsMargins(1, 1, 1, 1);  // inside the border

  w.hotkey_title_row = make_frame(w.hotkey_section, "hotkey_title_row");
  auto* title_row = row_layout(w.hotkey_title_row);
  title_row->setContentsMargins(10, 0, 10, 0);
  auto* hotkey_title = make_label(w.hotkey_title_row, "hotkey_title_label",
                                  MainWindow::tr("Global Hotkeys"), ACCENT_COLOR);
  hotkey_title->setFont(arial(10));
  w.hotkey_help_icon = make_help_mark(w.hotkey_title_row, "hotkey_help_icon");
  title_row->addWidget(hotkey_title);
  title_row->addWidget(w.hotkey_help_icon);
  place(box, w.hotkey_title_row, 10, 8, Qt::AlignLeft);
  w.tooltips.push_back(std::make_unique<ToolTip>(
      w.hotkey_help_icon,
      MainWindow::tr(
          "Click out of your game window before pressing an F key, or you may accidentally open an "
          "in-game F key interface that will block your clicks.\n"
          "Ctrl+P in this window shows where every step will click.")));

  // The key names are the hotkeys in use (F6 and F9 until the user chooses
  // others); the hints follow them.
  struct KeyRow {
    QFrame** frame;
    const char* frame_name;
    QLabel** hint;
    const char* text;
    HotkeyLabel** key;
    const char* role;
    const char* key_text;
    int below;
  };
  const KeyRow key_rows[] = {
      {&w.f6_row, "f6_row", &w.record_hint_label,
       QT_TRANSLATE_NOOP("app::MainWindow", "Push %1 to record:"), &w.record_key_label,
       QT_TRANSLATE_NOOP("app::MainWindow", "Record hotkey"), "F6", 0},
      {&w.f9_row, "f9_row", &w.play_hint_label,
       QT_TRANSLATE_NOOP("app::MainWindow", "Push %1 to start/stop the clicker:"),
       &w.play_key_label, QT_TRANSLATE_NOOP("app::MainWindow", "Play hotkey"), "F9", 10},
  };
  for (const auto& k : key_rows) {
    *k.frame = make_frame(w.hotkey_section, k.frame_name);
    auto* row = row_layout(*k.frame);
    row->setContentsMargins(10, 0, 10, 0);
    *k.hint = make_label(*k.frame, "", MainWindow::tr(k.text).arg(k.key_text), TEXT_COLOR);
    row->addWidget(*k.hint);
    auto* key = new HotkeyLabel(MainWindow::tr(k.role), k.key_text, *k.frame);
    set_text_colour(key, ACCENT_COLOR);
    key->setFont(arial(10));
    *k.key = key;
    place_side(row, key, 5, 5);
    place(box, *k.frame, 0, k.below, Qt::AlignLeft);
  }

  // `place` would hold the box at its preferred width, so this row without alignment does the
  // stretching: in a column 440 pixels wide the box gets 400. The column takes ownership of the
  // layout when it is added.
  auto* stretch_row = new QHBoxLayout;
  stretch_row->setContentsMargins(20, 0, 20, 0);
  stretch_row->addWidget(w.hotkey_section);
  column->addSpacing(10);
  column->addLayout(stretch_row);
  column->addSpacing(10);
}

}  // namespace

MainWindow::MainWindow() {
  setObjectName("window");
  setWindowTitle("Tumblewick");
  // The column scrolls only on a screen too short for even its least height;
  // above that the window shrinks the step list instead.
  auto* scroller = new QScrollArea(this);
  scroller->setObjectName("window_scroller");
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->viewport()->setAutoFillBackground(false);
  // The Script page, and the Clicker page beside it.
  column_layout(this)->addWidget(make_window_pages(*this, scroller));
  auto* content = new QWidget;
  content->setObjectName("window_content");
  auto* column = column_layout(content);
  QWidget* const window = content;

  MainWindowWidgets& w = widgets_;
  add_title(window, column, w);
  w.top_button_frame = add_button_row(
      window, column, "top_button_frame", ButtonStyle::main,
      {{&w.record_button, "record_button", QT_TRANSLATE_NOOP("app::MainWindow", "Record"), 150}},
      10, 5);
  w.pick_row_frame = add_button_row(
      window, column, "pick_row_frame", ButtonStyle::main,
      {{&w.pick_button, "pick_button",
        QT_TRANSLATE_NOOP("app::MainWindow", "Add Click (Pick Location)"), 210},
       {&w.pick_area_button, "pick_area_button",
        QT_TRANSLATE_NOOP("app::MainWindow", "Add Random Area"), 170}},
      0, 5);
  w.pointer_row_frame = add_button_row(
      window, column, "pointer_row_frame", ButtonStyle::secondary,
      {{&w.pointer_button, "pointer_button",
        QT_TRANSLATE_NOOP("app::MainWindow", "Add Click at Pointer"), 0}},
      0, 5);
  add_step_list(window, column, w);
  w.edit_delete_frame = add_button_row(
      window, column, "edit_delete_frame", ButtonStyle::secondary,
      {{&w.edit_button, "edit_button", QT_TRANSLATE_NOOP("app::MainWindow", "Edit Selected"), 0},
       {&w.delete_button, "delete_button", QT_TRANSLATE_NOOP("app::MainWindow", "Delete Selected"),
        0}},
      5, 5);
  add_repeat_row(window, column, w);
  add_switch_rows(window, column, w);
  add_play_button(window, column, w);
  add_status_line(window, column, w);
  w.save_load_frame = add_button_row(
      window, column, "save_load_frame", ButtonStyle::secondary,
      {{&w.save_button, "save_button", QT_TRANSLATE_NOOP("app::MainWindow", "Save Script As..."),
        0},
       {&w.load_button, "load_button", QT_TRANSLATE_NOOP("app::MainWindow", "Load Script..."), 0}},
      5, 5);
  add_hotkey_box(window, column, w);
  column->addStretch(1);
  scroller->setWidget(content);
  // The window paints its own background; the scroll area would fill the
  // column with the dark appearance's grey.
  content->setAutoFillBackground(false);
  fit_to_screen();

  connect(w.record_button, &QPushButton::clicked, [] { capture::record_button_clicked(true); });
  connect(w.pick_button, &QPushButton::clicked, [] { capture::pick_location_clicked(); });
  connect(w.pick_area_button, &QPushButton::clicked, [] { capture::pick_area_clicked(); });
  connect(w.pointer_button, &QPushButton::clicked, [] { capture::add_click_at_pointer_clicked(); });
  connect(w.edit_button, &QPushButton::clicked, [] { steps::edit_selected_click(); });
  connect(w.delete_button, &QPushButton::clicked, [] { steps::delete_selected_click(); });
  connect(w.play_button, &QPushButton::clicked, [] { playback::play_button_clicked(); });
  connect(w.save_button, &QPushButton::clicked, [] { steps::save_script_as(); });
  connect(w.load_button, &QPushButton::clicked, [] { steps::load_script(); });
  // Where the script will click, shown over every screen.
  auto* preview_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
  connect(preview_shortcut, &QShortcut::activated, this, [this] { open_preview(this); });
  auto* open_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
  connect(open_shortcut, &QShortcut::activated, [] { steps::load_script(); });
  auto* save_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
  connect(save_shortcut, &QShortcut::activated, [] { steps::save_script_as(); });
  // A script file dragged from a file manager loads as Load Script would.
  setAcceptDrops(true);
  history_ = new StepHistory(this);
  auto* undo_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
  connect(undo_shortcut, &QShortcut::activated, history_, &StepHistory::undo);
  auto* redo_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
  connect(redo_shortcut, &QShortcut::activated, history_, &StepHistory::redo);
}

// Defaulted in this file, where ToolTip is a complete type, as deleting the tooltips requires.
// Members go before the base class deletes the child widgets, so the tooltips end before the
// widgets they belong to.
MainWindow::~MainWindow() = default;

// Chooses the least and the starting size, with the screen overriding both. Say the content needs
// 500x700 and the design is 520x900: with 1366x738 of room the window starts at 520x738 and may
// shrink to 500x700. With a room height of 570 both heights become 570, and the column scrolls.
void MainWindow::fit_to_screen() {
  // Asked of the content, because the window's own hint comes from the scroll area, which is
  // content with far less than the column needs.
  const QSize least = findChild<QWidget*>("window_content")->minimumSizeHint();
  const QScreen* on = screen();
  // With no screen to measure there is no upper bound, so the designed size is used, raised to
  // what the content needs.
  if (!on) {
    setMinimumSize(least);
    resize(designed_size.expandedTo(least));
    return;
  }
  // The window manager's frame is not known before the window is shown; a
  // title bar's worth is kept free for it.
  const int frame = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight),
                             2 * fontMetrics().height());
  const QRect available = on->availableGeometry();
  // The height stops at 0 should the reserved frame be taller than the space available, since a
  // negative one would make an invalid size.
  const QSize room(available.width(), std::max(0, available.height() - frame));
  setMinimumSize(least.boundedTo(room));
  resize(designed_size.expandedTo(least).boundedTo(room).expandedTo(minimumSize()));
}

// Shows the saved pause, then writes back what the user enters. The connection keeps a reference
// to `settings`, so the store must outlive the window; calling this twice would connect the entry
// twice.
void MainWindow::keep_pause_in(SettingsStore& settings) {
  QLineEdit* entry = widgets_.pause_entry;
  entry->setText(QString::fromStdString(steps::float_text(settings.values().pause.seconds)));
  connect(entry, &QLineEdit::editingFinished, this, [entry, &settings] {
    const auto seconds = playback::parse_pause(entry->text().toStdString());
    // The signal also comes when the focus leaves an entry nobody changed, and can come again
    // after Return. Comparing first avoids storing the same value once more. Text that does not
    // parse changes no setting and stays in the entry.
    if (!seconds || PauseSetting{*seconds} == settings.values().pause) return;
    // `set` reports success with an empty string; other text is the failure to show to the user.
    if (auto failure = settings.set(&Settings::pause, PauseSetting{*seconds}); !failure.empty())
      platform::window().show_notice(failure);
  });
}

void MainWindow::keep_speed_in(SettingsStore& settings) {
  QLineEdit* entry = widgets_.speed_entry;
  entry->setText(QString::fromStdString(playback::speed_text(settings.values().speed.factor)));
  connect(entry, &QLineEdit::editingFinished, this, [entry, &settings] {
    const auto factor = playback::parse_speed(entry->text().toStdString());
    if (!factor || SpeedSetting{*factor} == settings.values().speed) return;
    if (auto failure = settings.set(&Settings::speed, SpeedSetting{*factor}); !failure.empty())
      platform::window().show_notice(failure);
  });
}

void MainWindow::keep_record_keys_in(SettingsStore& settings) {
  SwitchButton* box = widgets_.record_keys_checkbox;
  // Set before the connection is made, so that loading the saved state does not come back as a
  // change by the user. As with the pause, the store must outlive the window.
  box->setChecked(settings.values().record_keys);
  connect(box, &SwitchButton::toggled, this, [&settings](bool on) {
    if (on == settings.values().record_keys) return;
    if (auto failure = settings.set(&Settings::record_keys, on); !failure.empty())
      platform::window().show_notice(failure);
  });
}

// Painted rather than set by a style sheet or palette: either would reach
// the child windows (the edit dialog, the message boxes) as well.
void MainWindow::paintEvent(QPaintEvent*) {
  // Fills the whole window; Qt clips the drawing to the part that needs repainting. The content
  // and the viewport are left unfilled so that this colour shows behind the rows.
  QPainter painter(this);
  painter.fillRect(rect(), QColor(BG_COLOR));
}

namespace {

// The one local file of a drag, or nothing: several files would leave it
// open which one to load.
std::optional<QString> dropped_file(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile();
}

}  // namespace

// Qt sends the drop to the window just when the entering drag was accepted, so leaving the event
// alone here refuses it, and the pointer shows that while dragging.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (dropped_file(event->mimeData())) event->acceptProposedAction();
}

// The data is examined again, since the path is not kept from the entering drag.
void MainWindow::dropEvent(QDropEvent* event) {
  const auto path = dropped_file(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  steps::load_script_file(path->toStdString());
}

// Closing is not refused here. `on_closed` may be unset, hence the test; it runs inside the event,
// before Qt hides the window, so the widgets can still be read then.
void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (on_closed) on_closed();
}

}  // namespace app
