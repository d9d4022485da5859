#pragma once

// The one road from the program's messages to the screen. Every message dialog, standard box and
// wait box goes through the current presenter: the program installs the Qt presenter, tests
// install a recorder that answers from a script. UI thread only.

#include <QString>

enum class StandardBox { Information, Warning, Error, Confirmation };
enum class StandardButtons { Ok, YesNo };

class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;

    // The program's own message dialog. iconKind chooses the colours ("ERRO", "AVISO",
    // "SUCESSO", ...), buttons the button set ("OK", "PERGUNTA", "CONFIRMACAO" or anything else).
    // True when the confirm button was pressed. May raise when the dialog cannot be shown.
    virtual bool showDialog(const QString& windowTitle, const QString& messageTitle,
                            const QString& text, const QString& iconKind,
                            const QString& buttons) = 0;

    // A standard message box; an empty title leaves the system's caption. True for OK or Yes.
    virtual bool showStandardBox(StandardBox kind, const QString& title, const QString& text,
                                 StandardButtons buttons) = 0;

    // The non-modal wait box: one box for the whole process, created on its first opening, then
    // only shown, updated and hidden. Opening hides its progress bar; closing a box that was never
    // opened does nothing.
    virtual void openWaitBox(const QString& title, const QString& text) = 0;
    virtual void closeWaitBox() = 0;
    // Shows the wait box's progress bar at value of maximum; a maximum of 0 or less hides it.
    virtual void setWaitProgress(int value, int maximum) = 0;

    // Lets the window system handle what is pending (repaints, input).
    virtual void processEvents() = 0;

    // The presenter in use. Until one is installed, a silent presenter writes each message to
    // standard error and answers every question with No.
    [[nodiscard]] static MessagePresenter& current();
    // Makes presenter the current one (nullptr restores the silent one); returns the previous.
    static MessagePresenter* install(MessagePresenter* presenter);
};
