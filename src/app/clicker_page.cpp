#include "app/clicker_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "app/main_window.h"
#include "app/palette.h"
#include "app/settings.h"
#include "app/switch_button.h"
#include "capture/picking.h"
#include "platform/services.h"
#include "playback/playback.h"

namespace app {
namespace {

constexpr std::int64_t LONGEST_INTERVAL_MS = 86'400'000;
// How far an injected press may stray from its hold, in the display
// server's milliseconds.
constexpr double OWN_CLICK_SLACK_MS = 5.0;

// The page that the play hotkey reaches, and whether it is the page shown.
// The pointer is set and read on the UI thread only; the flag is read by the
// hotkey thread.
ClickerPage* live_page = nullptr;
std::atomic<bool> page_shown{false};
std::atomic<bool> page_clicking{false};

QString tr(const char* text) { return QCoreApplication::translate("app::ClickerPage", text); }

// Thousands as the user's language writes them; the C locale of a bare
// session writes none, and English stands in for it.
QLocale number_locale() {
  QLocale locale = QLocale::system();
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  return locale;
}

QSpinBox* make_spin(QWidget* parent, const char* name, const QString& accessible, int least,
                    int most, const QString& suffix) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setAccessibleName(accessible);
  spin->setRange(least, most);
  spin->setSuffix(suffix);
  spin->setKeyboardTracking(false);
  // The entry inside is what the tests' report of places names.
  if (auto* entry = spin->findChild<QLineEdit*>()) entry->setObjectName(QString(name) + "_entry");
  return spin;
}

QComboBox* make_choice(QWidget* parent, const char* name, const QString& accessible,
                       std::initializer_list<const char*> texts) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setAccessibleName(accessible);
  for (const char* text : texts) box->addItem(tr(text));
  return box;
}

QLabel* make_text(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(TEXT_COLOR));
  label->setPalette(palette);
  return label;
}

QWidget* row_of(QWidget* parent, std::initializer_list<QWidget*> widgets) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  for (QWidget* widget : widgets) {
    widget->setParent(row);
    layout->addWidget(widget);
  }
  layout->addStretch(1);
  return row;
}

platform::MouseButton button_of(int index) {
  constexpr platform::MouseButton buttons[] = {platform::left_button, platform::right_button,
                                               platform::middle_button, platform::MouseButton{8},
                                               platform::MouseButton{9}};
  return buttons[std::clamp(index, 0, 4)];
}

// The choices' places, as the combo boxes and the settings file list them.
enum ClickKind { single_click, double_click, hold_click };
enum RepeatKind { until_stopped, times, for_duration };
enum PositionKind { at_pointer, at_point, in_area };

}  // namespace

ClickerPage::ClickerPage(QWidget* parent) : QWidget(parent) {
  setObjectName("clicker_page");
  build();
  live_page = this;
}

ClickerPage::~ClickerPage() {
  if (live_page == this) live_page = nullptr;
  page_shown = false;
  if (clicking_) playback::request_stop();
}

void ClickerPage::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 15, 20, 10);
  column->setSpacing(0);

  auto* title = new QLabel(QString::fromUtf8("\u25C9 Tumblewick"), this);
  QFont title_font("Arial", 20);
  title_font.setBold(true);
  title->setFont(title_font);
  QPalette title_palette = title->palette();
  title_palette.setColor(QPalette::WindowText, QColor(ACCENT_COLOR));
  title->setPalette(title_palette);
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addSpacing(20);

  auto* form = new QGridLayout;
  form->setHorizontalSpacing(12);
  form->setVerticalSpacing(10);
  int row = 0;
  const auto add_row = [&](const char* label, QWidget* field) {
    form->addWidget(make_text(this, tr(label)), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    form->addWidget(field, row, 1);
    ++row;
  };

  hours_ = make_spin(this, "clicker_hours", tr("Hours"), 0, 24, tr(" h"));
  minutes_ = make_spin(this, "clicker_minutes", tr("Minutes"), 0, 59, tr(" min"));
  seconds_ = make_spin(this, "clicker_seconds", tr("Seconds"), 0, 59, tr(" s"));
  milliseconds_ = make_spin(this, "clicker_milliseconds", tr("Milliseconds"), 0, 999, tr(" ms"));
  milliseconds_->setValue(100);
  add_row(QT_TRANSLATE_NOOP("app::ClickerPage", "Interval"),
          row_of(this, {hours_, minutes_, seconds_, milliseconds_}));

  button_ = make_choice(this, "clicker_button", tr("Button"),
                        {QT_TRANSLATE_NOOP("app::ClickerPage", "Left"),
                         QT_TRANSLATE_NOOP("app::ClickerPage", "Right"),
                         QT_TRANSLATE_NOOP("app::ClickerPage", "Middle"),
                         QT_TRANSLATE_NOOP("app::ClickerPage", "Back"),
                         QT_TRANSLATE_NOOP("app::ClickerPage", "Forward")});
  add_row(QT_TRANSLATE_NOOP("app::ClickerPage", "Button"), row_of(this, {button_}));

  click_ = make_choice(this, "clicker_click", tr("Click"),
                       {QT_TRANSLATE_NOOP("app::ClickerPage", "Single"),
                        QT_TRANSLATE_NOOP("app::ClickerPage", "Double"),
                        QT_TRANSLATE_NOOP("app::ClickerPage", "Hold for")});
  hold_ = make_spin(this, "clicker_hold", tr("Hold for"), 1, LONGEST_INTERVAL_MS, tr(" ms"));
  hold_->setValue(100);
  add_row(QT_TRANSLATE_NOOP("app::ClickerPage", "Click"), row_of(this, {click_, hold_}));

  repeat_ = make_choice(this, "clicker_repeat", tr("Repeat"),
                        {QT_TRANSLATE_NOOP("app::ClickerPage", "Until stopped"),
                         QT_TRANSLATE_NOOP("app::ClickerPage", "Times"),
                         QT_TRANSLATE_NOOP("app::ClickerPage", "For")});
  times_ = make_spin(this, "clicker_times", tr("Times"), 1, 1'000'000'000, {});
  times_->setValue(10);
  duration_ = make_spin(this, "clicker_duration", tr("For"), 1, 86'400, tr(" s"));
  duration_->setValue(10);
  add_row(QT_TRANSLATE_NOOP("app::ClickerPage", "Repeat"),
          row_of(this, {repeat_, times_, duration_}));

  position_ = make_choice(this, "clicker_position", tr("Position"),
                          {QT_TRANSLATE_NOOP("app::ClickerPage", "Where the pointer is"),
                           QT_TRANSLATE_NOOP("app::ClickerPage", "A picked point"),
                           QT_TRANSLATE_NOOP("app::ClickerPage", "A random point in an area")});
  pick_ = new QPushButton(tr("Pick"), this);
  pick_->setObjectName("clicker_pick_button");
  pick_->setAccessibleName(tr("Pick"));
  pick_->setCursor(Qt::PointingHandCursor);
  pick_->setStyleSheet(secondary_button_style());
  add_row(QT_TRANSLATE_NOOP("app::ClickerPage", "Position"), row_of(this, {position_, pick_}));
  point_label_ = make_text(this, {});
  point_label_->setObjectName("clicker_point_label");
  form->addWidget(point_label_, row++, 1);

  random_ = new SwitchButton(tr("Random interval"), this);
  random_->setObjectName("clicker_random");
  random_->setAccessibleName(tr("Random interval"));
  random_ms_ = make_spin(this, "clicker_random_ms", tr("Random interval"), 1, LONGEST_INTERVAL_MS,
                         tr(" ms"));
  random_ms_->setPrefix(QString::fromUtf8("\u00B1 "));
  random_ms_->setValue(20);
  form->addWidget(row_of(this, {random_, random_ms_}), row++, 0, 1, 2);
  column->addLayout(form);

  column->addSpacing(25);
  start_ = new QPushButton(tr("Start"), this);
  start_->setObjectName("clicker_start_button");
  start_->setAccessibleName(tr("Start"));
  start_->setCursor(Qt::PointingHandCursor);
  start_->setStyleSheet(main_button_style());
  QFont big = start_->font();
  big.setPointSize(18);
  big.setBold(true);
  start_->setFont(big);
  start_->setMinimumSize(240, 56);
  column->addWidget(start_, 0, Qt::AlignHCenter);
  column->addSpacing(15);
  live_line_ = make_text(this, {});
  live_line_->setObjectName("clicker_live_line");
  live_line_->setAlignment(Qt::AlignCenter);
  live_line_->setAccessibleName(tr("Clicking"));
  column->addWidget(live_line_);
  column->addStretch(1);

  live_timer_ = new QTimer(this);
  live_timer_->setInterval(200);
  connect(live_timer_, &QTimer::timeout, this, &ClickerPage::show_live_line);
  start_->installEventFilter(this);
  connect(start_, &QPushButton::clicked, this, [this] {
    if (std::exchange(own_click_, false)) return;
    start_button_clicked();
  });
  connect(pick_, &QPushButton::clicked, this, &ClickerPage::pick_clicked);
  for (QComboBox* box : {button_, click_, repeat_, position_})
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      show_choices();
      save();
    });
  for (QSpinBox* spin :
       {hours_, minutes_, seconds_, milliseconds_, hold_, times_, duration_, random_ms_})
    connect(spin, &QSpinBox::valueChanged, this, &ClickerPage::save);
  connect(random_, &SwitchButton::toggled, this, [this] {
    show_choices();
    save();
  });
  show_choices();
}

// Started with the mouse and clicking where the pointer is, the clicker's
// first clicks land on its own Stop button, and would stop it at once. They
// are told from the user's by their length: the clicker's press lasts its
// hold, to the millisecond (a plain click not even one), a hand's far longer.
bool ClickerPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched != start_) return false;
  // A press soon after the last one comes as a double click.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    pressed_at_ = static_cast<QMouseEvent*>(event)->timestamp();
  } else if (event->type() == QEvent::MouseButtonRelease && clicking_ && !running_plan_.at &&
             !running_plan_.area) {
    const auto length = static_cast<double>(static_cast<QMouseEvent*>(event)->timestamp() -
                                            pressed_at_);
    own_click_ = std::abs(length - running_plan_.hold * 1000.0) <= OWN_CLICK_SLACK_MS;
  }
  return false;
}

// Each choice shows the fields it uses.
void ClickerPage::show_choices() {
  hold_->setVisible(click_->currentIndex() == hold_click);
  times_->setVisible(repeat_->currentIndex() == times);
  duration_->setVisible(repeat_->currentIndex() == for_duration);
  pick_->setEnabled(position_->currentIndex() != at_pointer && !clicking_);
  random_ms_->setEnabled(random_->isChecked());
  show_point();
  // A field shown or hidden moves the others: the tests' report follows.
  report_places_if_asked(*this);
}

void ClickerPage::show_point() {
  const auto at = [](int x, int y) { return QStringLiteral("(%1, %2)").arg(x).arg(y); };
  QString text;
  if (position_->currentIndex() == at_point)
    text = point_ ? at(point_->x, point_->y) : tr("No point picked yet.");
  else if (position_->currentIndex() == in_area)
    text = area_ ? tr("%1 to %2")
                       .arg(at(area_->x, area_->y),
                            at(area_->x + area_->width - 1, area_->y + area_->height - 1))
                 : tr("No area picked yet.");
  point_label_->setText(text);
  point_label_->setVisible(!text.isEmpty());
}

std::int64_t ClickerPage::interval_ms() const {
  return std::int64_t{hours_->value()} * 3'600'000 + std::int64_t{minutes_->value()} * 60'000 +
         std::int64_t{seconds_->value()} * 1000 + milliseconds_->value();
}

// The four fields say 1 ms at the least and a day at the most, so that what
// they show is what is clicked.
void ClickerPage::keep_interval_in_range() {
  if (interval_ms() < 1) milliseconds_->setValue(1);
  if (interval_ms() > LONGEST_INTERVAL_MS) {
    minutes_->setValue(0);
    seconds_->setValue(0);
    milliseconds_->setValue(0);
  }
}

playback::ClickerPlan ClickerPage::plan() const {
  playback::ClickerPlan plan;
  plan.interval = static_cast<double>(interval_ms()) / 1000.0;
  plan.button = button_of(button_->currentIndex());
  plan.double_click = click_->currentIndex() == double_click;
  if (click_->currentIndex() == hold_click) plan.hold = hold_->value() / 1000.0;
  if (repeat_->currentIndex() == times) plan.count = times_->value();
  if (repeat_->currentIndex() == for_duration) plan.duration = duration_->value();
  if (position_->currentIndex() == at_point) plan.at = point_;
  if (position_->currentIndex() == in_area) plan.area = area_;
  if (random_->isChecked()) plan.jitter = random_ms_->value() / 1000.0;
  // No countdown: the first wait of the interval is the only delay.
  plan.delay_start = plan.interval;
  return plan;
}

void ClickerPage::keep_in(SettingsStore& settings) {
  const Settings& s = settings.values();
  // Nothing is written while the saved values are put in.
  settings_ = nullptr;
  const std::int64_t ms = s.clicker_interval_ms.value;
  hours_->setValue(static_cast<int>(ms / 3'600'000));
  minutes_->setValue(static_cast<int>(ms / 60'000 % 60));
  seconds_->setValue(static_cast<int>(ms / 1000 % 60));
  milliseconds_->setValue(static_cast<int>(ms % 1000));
  button_->setCurrentIndex(static_cast<int>(s.clicker_button.index));
  click_->setCurrentIndex(static_cast<int>(s.clicker_click.index));
  hold_->setValue(static_cast<int>(s.clicker_hold_ms.value));
  repeat_->setCurrentIndex(static_cast<int>(s.clicker_repeat.index));
  times_->setValue(static_cast<int>(s.clicker_times.value));
  duration_->setValue(static_cast<int>(s.clicker_duration_s.value));
  position_->setCurrentIndex(static_cast<int>(s.clicker_position.index));
  point_ = s.clicker_point.point;
  area_ = s.clicker_area.area;
  random_->setChecked(s.clicker_random);
  random_ms_->setValue(static_cast<int>(s.clicker_random_ms.value));
  show_choices();
  settings_ = &settings;
}

void ClickerPage::save() {
  if (!settings_) return;
  SettingsStore& settings = *settings_;
  std::string failure;
  const auto keep = [&](auto member, const auto& value) {
    if (settings.values().*member == value || !failure.empty()) return;
    failure = settings.set(member, value);
  };
  keep(&Settings::clicker_interval_ms, MillisecondsSetting{interval_ms()});
  keep(&Settings::clicker_button,
       ClickerButtonSetting{static_cast<std::size_t>(button_->currentIndex())});
  keep(&Settings::clicker_click,
       ClickerClickSetting{static_cast<std::size_t>(click_->currentIndex())});
  keep(&Settings::clicker_hold_ms, MillisecondsSetting{hold_->value()});
  keep(&Settings::clicker_repeat,
       ClickerRepeatSetting{static_cast<std::size_t>(repeat_->currentIndex())});
  keep(&Settings::clicker_times, TimesSetting{times_->value()});
  keep(&Settings::clicker_duration_s, SecondsSetting{duration_->value()});
  keep(&Settings::clicker_position,
       ClickerPositionSetting{static_cast<std::size_t>(position_->currentIndex())});
  keep(&Settings::clicker_point, PointSetting{point_});
  keep(&Settings::clicker_area, AreaSetting{area_});
  keep(&Settings::clicker_random, random_->isChecked());
  keep(&Settings::clicker_random_ms, MillisecondsSetting{random_ms_->value()});
  if (!failure.empty()) {
    // One notice is enough: the next change tries again.
    settings_ = nullptr;
    platform::window().show_notice(failure);
    settings_ = &settings;
  }
}

void ClickerPage::pick_clicked() {
  // The pick's answer comes on its own thread; the page takes it on the UI
  // thread, if it is still there.
  if (position_->currentIndex() == at_point) {
    capture::pick_point_for([](platform::ScreenPoint point) {
      platform::ui().post([point] {
        if (!live_page) return;
        live_page->point_ = point;
        live_page->show_point();
        live_page->save();
      });
    });
  } else if (position_->currentIndex() == in_area) {
    capture::pick_area_for([](platform::ScreenRect area) {
      platform::ui().post([area] {
        if (!live_page) return;
        live_page->area_ = area;
        live_page->show_point();
        live_page->save();
      });
    });
  }
}

void ClickerPage::start_button_clicked() {
  if (clicking_) {
    playback::request_stop();
    return;
  }
  if (playback::playback_active()) {
    live_line_->setText(tr("A playback is under way: stop it first."));
    return;
  }
  const playback::ClickerPlan chosen = plan();
  if (position_->currentIndex() == at_point && !chosen.at) {
    live_line_->setText(tr("Pick a point first."));
    return;
  }
  if (position_->currentIndex() == in_area && !chosen.area) {
    live_line_->setText(tr("Pick an area first."));
    return;
  }
  save();
  const bool started = playback::start_clicker(chosen,
                                               [](const playback::PlaybackOutcome& outcome) {
                                                 platform::ui().post([outcome] {
                                                   if (live_page)
                                                     live_page->clicking_ended(outcome);
                                                 });
                                               });
  if (!started) {
    live_line_->setText(tr("A playback is under way: stop it first."));
    return;
  }
  clicking_ = true;
  page_clicking = true;
  running_plan_ = chosen;
  own_click_ = false;
  started_.start();
  start_->setText(tr("Stop"));
  start_->setAccessibleName(tr("Stop"));
  show_choices();
  show_live_line();
  live_timer_->start();
}

void ClickerPage::show_live_line() {
  const std::int64_t made = playback::clicks_made();
  const double elapsed = started_.nsecsElapsed() / 1e9;
  const double rate = elapsed > 0.0 ? static_cast<double>(made) / elapsed : 0.0;
  const QLocale locale = number_locale();
  live_line_->setText(
      tr("Clicking: %1 clicks, %2 per second")
          .arg(locale.toString(static_cast<qlonglong>(made)), locale.toString(rate, 'f', 1)));
}

void ClickerPage::clicking_ended(const playback::PlaybackOutcome& outcome) {
  live_timer_->stop();
  clicking_ = false;
  page_clicking = false;
  start_->setText(tr("Start"));
  start_->setAccessibleName(tr("Start"));
  show_choices();
  const QLocale locale = number_locale();
  if (outcome.end == playback::PlaybackEnd::failed)
    live_line_->setText(
        tr("Clicking stopped due to an error: %1").arg(QString::fromStdString(outcome.reason)));
  else
    live_line_->setText(tr("Done: %1 clicks.")
                            .arg(locale.toString(static_cast<qlonglong>(playback::clicks_made()))));
  report_status_if_asked(live_line_->text());
}

QStackedWidget* make_window_pages(QWidget& window, QWidget* script_page) {
  auto* pages = new QStackedWidget(&window);
  pages->setObjectName("window_pages");
  pages->addWidget(script_page);
  auto* scroller = new QScrollArea(pages);
  scroller->setObjectName("clicker_scroller");
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->viewport()->setAutoFillBackground(false);
  auto* page = new ClickerPage(nullptr);
  scroller->setWidget(page);
  page->setAutoFillBackground(false);
  pages->addWidget(scroller);

  // Laid over the corner beside the title, outside every page's layout, so
  // the Script page's controls stay where they always were.
  auto* switcher = new QFrame(&window);
  switcher->setObjectName("page_switch");
  auto* row = new QHBoxLayout(switcher);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  auto* group = new QButtonGroup(switcher);
  group->setExclusive(true);
  const char* names[] = {"script_page_button", "clicker_page_button"};
  const char* texts[] = {QT_TRANSLATE_NOOP("app::ClickerPage", "Script"),
                         QT_TRANSLATE_NOOP("app::ClickerPage", "Clicker")};
  for (int i = 0; i < 2; ++i) {
    auto* button = new QPushButton(tr(texts[i]), switcher);
    button->setObjectName(names[i]);
    button->setAccessibleName(tr(texts[i]));
    button->setCheckable(true);
    button->setChecked(i == 0);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QString("QPushButton { background-color: %1; color: %2; border: 2px solid transparent;"
                " border-radius: 8px; padding: 1px 6px; }"
                "QPushButton:checked { background-color: %3; color: %4; }"
                "QPushButton:focus { border: 2px solid %3; }")
            .arg(PANEL_COLOR, TEXT_COLOR, ACCENT_COLOR, DARK_TEXT));
    group->addButton(button, i);
    row->addWidget(button);
  }
  QObject::connect(group, &QButtonGroup::idClicked, pages, [pages](int id) {
    pages->setCurrentIndex(id);
    page_shown = id == 1;
  });
  switcher->adjustSize();
  switcher->move(8, 8);
  switcher->raise();
  return pages;
}

bool clicker_page_takes_hotkey() {
  if (!page_shown) return false;
  // A script's playback under way stops by the hotkey as it always did.
  if (!page_clicking && playback::playback_active()) return false;
  platform::ui().post([] {
    if (live_page) live_page->start_button_clicked();
  });
  return true;
}

}  // namespace app
