#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/hotkey_label.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/status_label.h"
#include "app/step_list_view.h"
#include "app/switch_button.h"
#include "main_window_access.h"
#include "qt_environment.h"

namespace {

using app::MainWindow;

// A new window for each test, already visible when the body starts, so sizes and positions are
// those of a shown window. A failed ASSERT in SetUp skips the body.
class MainWindowTest : public testing::Test {
protected:
  void SetUp() override {
    window.show();
    ASSERT_TRUE(app_test::process_until([&] { return window.isVisible(); }));
  }
  MainWindow window;
};

TEST_F(MainWindowTest, FreshStartShowsTheDefaults) {
  EXPECT_EQ(window.windowTitle(), "Tumblewick");
  EXPECT_EQ(window.size(), QSize(480, 830));
  // Room for every control, and no more than the designed size.
  EXPECT_GT(window.minimumWidth(), 0);
  EXPECT_GT(window.minimumHeight(), 0);
  // expandedTo takes the larger width and the larger height, so the result stays 480 by 830 only
  // if the minimum exceeds neither. A minimum of 500 by 600 would give 500 by 830 and fail.
  EXPECT_TRUE(QSize(480, 830).expandedTo(window.minimumSize()) == QSize(480, 830))
      << window.minimumWidth() << "x" << window.minimumHeight();
  // QWIDGETSIZE_MAX is Qt's value for no upper limit: the window may grow freely.
  EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_EQ(widgets(window).status_label->text(), "Ready.");
  EXPECT_EQ(widgets(window).repeat_entry->text(), "1");
  EXPECT_EQ(widgets(window).pause_entry->text(), "0.1");
  EXPECT_EQ(widgets(window).step_list->row_count(), 0);
  for (auto* box : {widgets(window).deviation_checkbox, widgets(window).random_delay_checkbox,
                    widgets(window).random_breaks_checkbox, widgets(window).record_keys_checkbox}) {
    EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    EXPECT_TRUE(box->isCheckable());
  }
  const std::pair<QPushButton*, const char*> buttons[] = {
      {widgets(window).record_button, "Record"},
      {widgets(window).pick_button, "Add Click (Pick Location)"},
      {widgets(window).pick_area_button, "Add Random Area"},
      {widgets(window).pointer_button, "Add Click at Pointer"},
      {widgets(window).edit_button, "Edit Selected"},
      {widgets(window).delete_button, "Delete Selected"},
      {widgets(window).play_button, "Play"},
      {widgets(window).save_button, "Save Script As..."},
      {widgets(window).load_button, "Load Script..."},
  };
  for (const auto& [button, text] : buttons) {
    EXPECT_EQ(button->text(), text);
    EXPECT_TRUE(button->isEnabled()) << text;
  }
  EXPECT_TRUE(widgets(window).title_label->text().endsWith(" Tumblewick"));
  // The window background is the dark green, as painted.
  const QImage shot = window.grab().toImage();
  // Column 3, three rows up from the bottom edge: a spot in the margin, where no control covers
  // the background.
  EXPECT_EQ(QColor(shot.pixel(3, shot.height() - 3)), QColor("#1E3D2F"));
}

TEST_F(MainWindowTest, SwitchTogglesFromAClickOnItsText) {
  auto* box = widgets(window).random_delay_checkbox;
  // Five pixels in from the right edge is the end of the text, away from the switch drawn at the
  // left.
  const QPointF on_text(box->width() - 5, box->height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, on_text, box->mapToGlobal(on_text), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, on_text, box->mapToGlobal(on_text),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(box, &press);
  QApplication::sendEvent(box, &release);
  EXPECT_TRUE(box->isChecked());
  // The neighbouring switch must not follow.
  EXPECT_FALSE(widgets(window).deviation_checkbox->isChecked());
}

TEST_F(MainWindowTest, ControlsAreReachableByTabWithTheirTextAsName) {
  const std::vector<QWidget*> expected = {
      widgets(window).record_button,
      widgets(window).pick_button,
      widgets(window).pick_area_button,
      widgets(window).pointer_button,
      widgets(window).step_list,
      widgets(window).edit_button,
      widgets(window).delete_button,
      widgets(window).repeat_entry,
      widgets(window).pause_entry,
      widgets(window).speed_entry,
      widgets(window).deviation_checkbox,
      widgets(window).random_delay_checkbox,
      widgets(window).random_breaks_checkbox,
      widgets(window).record_keys_checkbox,
      widgets(window).play_button,
      widgets(window).save_button,
      widgets(window).load_button,
      widgets(window).record_key_label,
      widgets(window).play_key_label,
      // The page switch over the top-left corner, then round to the top.
      window.findChild<QWidget*>("script_page_button"),
      window.findChild<QWidget*>("clicker_page_button"),
  };
  std::vector<QWidget*> chain;
  QWidget* widget = widgets(window).record_button;
  do {
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&window)) {
      chain.push_back(widget);
    }
    widget = widget->nextInFocusChain();
  } while (widget != widgets(window).record_button);
  const auto names = [](const std::vector<QWidget*>& widgets) {
    QStringList list;
    for (const QWidget* w : widgets) list << w->objectName();
    return list.join(' ').toStdString();
  };
  EXPECT_EQ(names(chain), names(expected));
  EXPECT_EQ(chain, expected);
  for (auto* button : window.findChildren<QAbstractButton*>()) {
    EXPECT_EQ(button->accessibleName(), button->text());
  }
  EXPECT_FALSE(widgets(window).step_list->accessibleName().isEmpty());
  EXPECT_FALSE(widgets(window).repeat_entry->accessibleName().isEmpty());
  EXPECT_FALSE(widgets(window).pause_entry->accessibleName().isEmpty());
  EXPECT_FALSE(widgets(window).speed_entry->accessibleName().isEmpty());
  EXPECT_EQ(widgets(window).record_key_label->accessibleName(), "Record hotkey: F6");
  EXPECT_EQ(widgets(window).play_key_label->accessibleName(), "Play hotkey: F9");
}

TEST_F(MainWindowTest, LongStatusStaysOnOneLineAndKeepsItsText) {
  const int height = widgets(window).status_label->height();
  const int width = window.width();
  // 20 times 17 characters and the 3 of the end make 343, far more than fits in a window 480
  // pixels wide.
  const QString long_text = QString("Playback failed: ").repeated(20) + "end";
  widgets(window).status_label->setText(long_text);
  // Two rounds of events give the layout its chance to grow the label or the window before they
  // are measured.
  app_test::process_until([] { return true; });
  QApplication::processEvents();
  EXPECT_EQ(widgets(window).status_label->height(), height);
  EXPECT_EQ(window.width(), width);
  // However much of it is drawn, the label must still hand back the whole message.
  EXPECT_EQ(widgets(window).status_label->text(), long_text);
  EXPECT_FALSE(widgets(window).status_label->wordWrap());
}

TEST_F(MainWindowTest, HotkeyBoxStretchesWithTwentyPixelsEachSide) {
  // The designed width and a wider one: margins that are right only at 480 would fail at 700.
  for (int width : {480, 700}) {
    window.resize(width, 830);
    ASSERT_TRUE(app_test::process_until([&] { return window.width() == width; }));
    QApplication::processEvents();
    const QRect box = widgets(window).hotkey_section->geometry();
    EXPECT_EQ(box.left(), 20) << width;
    // QRect::right() is the last column inside the box, hence the 1. At width 480 a box from 20 to
    // 459 leaves 480 - 459 - 1 = 20.
    EXPECT_EQ(window.width() - box.right() - 1, 20) << width;
    // Rows stay centred.
    const QRect play = widgets(window).play_button->geometry();
    // A centre in whole pixels can be off by one when a width is even, so one pixel is allowed.
    EXPECT_LE(std::abs(play.center().x() - window.width() / 2), 1) << width;
  }
}

TEST(ResourcePath, IsTheWorkingDirectoryAndNeverLooksAtTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString before = QDir::currentPath();
  // The working directory belongs to the whole process, so it is put back right after the call,
  // before any check can fail.
  QDir::setCurrent(dir.path());
  const std::string path = app::resource_path("tumblewick.ico");
  QDir::setCurrent(before);
  // The canonical path is used because the temporary folder may be reached through a symbolic
  // link, while the working directory is reported with links resolved.
  EXPECT_EQ(path, QDir(dir.path()).canonicalPath().toStdString() + "/tumblewick.ico");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

// The flag states both results at once: what set_window_icon returns and whether the window's icon
// changes.
struct IconCase {
  const char* name;
  QByteArray content;  // empty: no file at all
  bool usable;
};

class WindowIcon : public testing::TestWithParam<IconCase> {};

TEST_P(WindowIcon, OnlyAUsableFileChangesTheIconAndNothingIsShown) {
  QTemporaryDir dir;
  const QString path = dir.filePath("tumblewick.ico");
  if (!GetParam().content.isEmpty()) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().content);
  }
  MainWindow window;
  // Qt gives an icon a new cache key when its content changes, so comparing keys shows a
  // replacement without comparing pixels.
  const qint64 before = window.windowIcon().cacheKey();
  EXPECT_EQ(app::set_window_icon(window, path.toStdString()), GetParam().usable);
  EXPECT_EQ(window.windowIcon().cacheKey() != before, GetParam().usable);
  window.show();
  ASSERT_TRUE(app_test::process_until([&] { return window.isVisible(); }));
  // A bad icon file is no reason to interrupt the user: no message box may be open once the window
  // is up.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<QMessageBox*>(top), nullptr);
  }
}

QByteArray real_icon() {
  QFile file(TUMBLEWICK_SOURCE_DIR "/tumblewick.ico");
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

// The garbage is 18 characters and 2 control bytes, hence the length of 20. Forty bytes of the
// real icon end inside its directory, which takes 6 bytes and 16 more for each of the seven
// images, 118 in all, so no picture is left.
INSTANTIATE_TEST_SUITE_P(
    Files, WindowIcon,
    testing::Values(IconCase{"missing", {}, false},
                    IconCase{"garbage", QByteArray("not an icon at all\x01\x02", 20), false},
                    IconCase{"truncated", real_icon().left(40), false},
                    IconCase{"real", real_icon(), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramIcon, HoldsEverySizeFromSixteenToTwoHundredFiftySix) {
  QImageReader reader(TUMBLEWICK_SOURCE_DIR "/tumblewick.ico");
  std::vector<int> sizes;
  // The reader starts at the first image, so it is read before the first jump. The sizes are
  // collected in file order, and the comparison below expects them ascending.
  do {
    const QImage image = reader.read();
    // Stops here on an unreadable image, with the reader's own reason, instead of recording a size
    // of 0.
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.width(), image.height());
    sizes.push_back(image.width());
  } while (reader.jumpToNextImage());
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

// On a desktop without global hotkeys the hotkey box says so, and no row of it
// promises a key.
TEST_F(MainWindowTest, TheHotkeyBoxSaysWhenTheDesktopOffersNoHotkeys) {
  // The text a user could read in the hotkey box: hidden labels are left out, so a row counts as
  // gone whether it was hidden or removed.
  auto visible_texts = [&] {
    QStringList texts;
    for (QLabel* label : widgets(window).hotkey_section->findChildren<QLabel*>())
      if (label->isVisibleTo(&window)) texts << label->text();
    return texts.join("\n");
  };
  ASSERT_TRUE(visible_texts().contains("Push F6 to record:"));
  const std::string why =
      "Hotkeys are not available on this desktop: GNOME offers no global "
      "hotkeys to other programs.";
  // Told twice, the box must still show the note once, which the count below checks.
  for (int twice = 0; twice < 2; ++twice) window.show_hotkeys_unavailable(why);
  const QString shown = visible_texts();
  EXPECT_TRUE(shown.contains("Global Hotkeys")) << shown.toStdString();
  EXPECT_EQ(shown.count(QString::fromStdString(why)), 1) << shown.toStdString();
  // Both hints of the default keys begin this way, "Push F6" and "Push F9", so one search rules
  // out both rows.
  EXPECT_FALSE(shown.contains("Push F")) << shown.toStdString();
  // The note fits in the box, which still stretches with the window.
  ASSERT_TRUE(app_test::process_until([&] {
    // The note is found by its object name, so renaming it in the window breaks this lookup.
    // heightForWidth is the height the wrapped text needs at the note's present width; less would
    // cut off its last line. The wait lets the layout settle first.
    auto* note = widgets(window).hotkey_section->findChild<QLabel*>("hotkeys_unavailable_note");
    return note && note->geometry().bottom() < widgets(window).hotkey_section->height() &&
           note->height() >= note->heightForWidth(note->width());
  }));
}

// The pause field starts at the saved pause and keeps each valid value typed
// into it; a value out of range stays in the field for Play to refuse.
TEST_F(MainWindowTest, ThePauseFieldKeepsEachValidValueInTheSettingsFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string file = (folder.path() + "/tumblewick.conf").toStdString();
  QFile seed(QString::fromStdString(file));
  ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
  seed.write("[playback]\npause=0.3\n");
  seed.close();
  app::SettingsStore settings(file);
  window.keep_pause_in(settings);
  QLineEdit* entry = widgets(window).pause_entry;
  EXPECT_EQ(entry->text(), "0.3");
  // The second value is what the file must hold after the entry. From 0.3 the 0 is kept as 0.0,
  // then 2 and abc are refused and leave that 0.0, and 0.05 and 1 are kept in turn. So 0 and 1 are
  // both still in range.
  const std::pair<const char*, double> typed[] = {
      {"0", 0.0}, {"2", 0.0}, {"abc", 0.0}, {"0.05", 0.05}, {"1", 1.0}};
  for (const auto& [text, kept] : typed) {
    entry->setText(text);
    // setText alone does not emit editingFinished, which a user causes with Enter or by leaving
    // the field, so the test emits it.
    emit entry->editingFinished();
    EXPECT_EQ(app::SettingsStore(file).values().pause.seconds, kept) << text;
  }
}

// The speed field likewise, from 0.1 to 10.
TEST_F(MainWindowTest, TheSpeedFieldKeepsEachValidValueInTheSettingsFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string file = (folder.path() + "/tumblewick.conf").toStdString();
  QFile seed(QString::fromStdString(file));
  ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
  seed.write("[playback]\nspeed=1.5\n");
  seed.close();
  app::SettingsStore settings(file);
  window.keep_speed_in(settings);
  QLineEdit* entry = widgets(window).speed_entry;
  EXPECT_EQ(entry->text(), "1.5");
  const std::pair<const char*, double> typed[] = {{"2", 2.0}, {"0.05", 2.0}, {"11", 2.0},
                                                  {"x", 2.0}, {"0.1", 0.1},  {"10", 10.0}};
  for (const auto& [text, kept] : typed) {
    entry->setText(text);
    emit entry->editingFinished();
    EXPECT_EQ(app::SettingsStore(file).values().speed.factor, kept) << text;
  }
}

// "Record Keys" is off at a first start, and a change outlives the window:
// the next window, with the settings read anew, starts as it was left.
TEST_F(MainWindowTest, RecordKeysIsOffAtFirstAndKeepsEachChange) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string file = (folder.path() + "/tumblewick.conf").toStdString();
  bool expected = false;
  // Each round is one start of the program. The switch begins off, is turned on, is found on and
  // left so, is turned off, and is turned on again: the second round shows that a start without a
  // click keeps the value.
  for (const bool click : {true, false, true, true}) {
    // Declared before the window, so the store is still there until the window that uses it is
    // gone.
    app::SettingsStore settings(file);
    MainWindow next;
    next.keep_record_keys_in(settings);
    app::SwitchButton* box = widgets(next).record_keys_checkbox;
    EXPECT_EQ(box->isChecked(), expected);
    if (!click) continue;
    next.show();
    ASSERT_TRUE(app_test::process_until([&] { return next.isVisible(); }));
    box->click();
    expected = !expected;
    EXPECT_EQ(app::SettingsStore(file).values().record_keys, expected);
  }
  QFile written(QString::fromStdString(file));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The whole file is compared: only the setting that was changed is written, with no defaults for
  // the others.
  EXPECT_EQ(written.readAll().toStdString(), "[recording]\nkeys=true\n");
}

}  // namespace
