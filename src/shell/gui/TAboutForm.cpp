/*
 * Fills the About dialog from the program's version line, the maker constants and the artwork, and
 * makes its two text labels behave like hyperlinks. The dialog installs itself as event filter on
 * those labels. Entering or leaving a label toggles underline and blue text through setHover. A
 * left-button release opens either the download address or a mailto address through openUrl. Every
 * show places the dialog as a secondary window before Qt shows it.
 */
#include "shell/gui/TAboutForm.h"

#include "base/ProgramVersion.h"
#include "widgets/gui/Artwork.h"
#include "shell/gui/MakerInfo.h"
#include "widgets/gui/SecondaryWindow.h"
#include "widgets/gui/UrlOpener.h"
#include "ui_TAboutForm.h"

#include <QMouseEvent>

namespace vesk {

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TAboutForm>()) {
    ui_->setupUi(this);
    ui_->VersionText->setText(programVersionLine());
    ui_->Label2->setText(QString::fromUtf8(makerName));
    ui_->URLLabel->setText(QString::fromUtf8(downloadUrl));
    ui_->MailLabel->setText(QStringLiteral("posílejte vývojáři (%1)").arg(QString::fromUtf8(developerMail)));
    ui_->Image1->setPixmap(programLogo(80));
    ui_->Image2->setPixmap(makerMark(QSize(120, 36)));
    ui_->Image2->setAttribute(Qt::WA_TranslucentBackground);
    // Hover and click behaviour comes from this filter, not from QLabel's own link handling;
    // eventFilter reacts only to these two labels.
    for (QLabel* link : {ui_->URLLabel, ui_->MailLabel})
        link->installEventFilter(this);
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

TAboutForm::~TAboutForm() = default;

// The address is read back from the label text, so it is whatever the constructor put there.
void TAboutForm::URLLabelClick() {
    // A desktop without a browser is not worth a message here.
    openUrl(QUrl(ui_->URLLabel->text()));
}

void TAboutForm::MailLabelClick() {
    // Scheme and path are set separately, which yields mailto: followed by the bare address.
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(QString::fromUtf8(developerMail));
    openUrl(mail);
}

void TAboutForm::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

void TAboutForm::setHover(QLabel& link, bool hover) {
    QFont font = link.font();
    font.setUnderline(hover);
    link.setFont(font);
    QPalette palette = link.palette();
    palette.setColor(QPalette::WindowText,
                     hover ? QColor(Qt::blue) : this->palette().color(QPalette::WindowText));
    link.setPalette(palette);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    auto* link = qobject_cast<QLabel*>(watched);
    if (link && (link == ui_->URLLabel || link == ui_->MailLabel)) {
        switch (event->type()) {
        case QEvent::Enter:
            setHover(*link, true);
            break;
        case QEvent::Leave:
            setHover(*link, false);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                if (link == ui_->URLLabel)
                    URLLabelClick();
                else
                    MailLabelClick();
                // Returning true consumes the release so nothing else handles that click; other
                // buttons fall through to QDialog's filter.
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vesk
