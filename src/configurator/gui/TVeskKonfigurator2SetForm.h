#pragma once

#include "configurator/ConfiguratorV2Line.h"
#include "widgets/gui/DialogRunner.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TVeskKonfigurator2SetForm;
}

namespace vesk {

class DeviceContext;

// Runs a piece of link work and returns when it is done. The main window runs it on its link
// thread (keeping its own events going); the default runs it at once on the calling thread.
using LinkRunner = std::function<void(const std::function<void()>& work)>;

// "Nastavení konfigurátoru": the version 2 configurator's comparator threshold and input divider,
// with the quick choices and Autoset. OK writes the setting and closes the window; a failed
// write keeps it open.
class TVeskKonfigurator2SetForm : public QDialog {
    Q_OBJECT

public:
    explicit TVeskKonfigurator2SetForm(DeviceContext& ctx, QWidget* parent = nullptr);
    ~TVeskKonfigurator2SetForm() override;

    void setLinkRunner(LinkRunner runner);
    const LinkRunner& linkRunner() const { return runner_; }

    // RefEdit and DelickaCB from the configurator's setting.
    void showSetting(const ComparatorSetting& setting);
    // RefEdit, DelickaCB and RychleCB from a proposal.
    void showProposal(const LineProposal& proposal);

    Ui::TVeskKonfigurator2SetForm* ui() const { return ui_.get(); }

public slots:
    void BitBtn1Click(); // OK
    void BitBtn3Click(); // Autoset
    void RychleCBChange(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runOnLink(const std::function<void()>& work);

    std::unique_ptr<Ui::TVeskKonfigurator2SetForm> ui_;
    DeviceContext& ctx_;
    LinkRunner runner_;
};

// `NastaveniHWBtnClick` of the main window (GUI thread): for a version 2 configurator whose
// setting reads, shows it in the window and runs the window modally; the adapter list timer is
// off meanwhile.
void NastaveniHWBtnClick(DeviceContext& ctx, TVeskKonfigurator2SetForm& form,
                         const DialogRunner& run = execDialogRunner());

// What the automatic check on opening a version 2 configurator offers, for
// InstallConfiguratorV2Check: the window with the configurator's setting and the proposal, run
// modally on the GUI thread. Called from the link thread, it waits there while the window talks
// to the configurator itself (the link thread is parked meanwhile).
ConfiguratorWindowOffer ConfiguratorWindowOfferFor(TVeskKonfigurator2SetForm& form,
                                                   DialogRunner run = execDialogRunner());

} // namespace vesk
