#pragma once
// The window's side of a Steam wait: the status line shows the manager's
// texts when asked, the progress bar in the status strip follows a
// submission while content is sent (the status line names its stage and
// bytes), and the window keeps painting without taking input.
#include "workshop/steam_wait.h"

namespace Project1 {

class MyForm;

class SteamWaitWindow : public rookvale::WaitFrontEnd {
public:
    explicit SteamWaitWindow(MyForm& form) : form_(form) {}
    void showStatus(std::string_view text) override;
    void showProgress(const rookvale::SubmissionProgress& progress) override;
    void keepPainted() override;
    bool waitCancelled() override;

    rookvale::WaitOptions options() const;

protected:
    MyForm& form_;
};

}  // namespace Project1
