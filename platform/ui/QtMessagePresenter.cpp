/*
 * Shows the program's messages with Qt. showDialog uses the TFrmAvisoSistema dialog, standard
 * boxes use a QMessageBox with Portuguese button labels, and the wait box uses the shared
 * TFrmStatus window. Modal boxes are parented to WindowFocus::frontWindow() so they stay over the
 * window in front.
 */
#include "platform/ui/QtMessagePresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "platform/ui/TFrmAvisoSistema.h"
#include "platform/ui/TFrmStatus.h"
#include "platform/ui/WindowFocus.h"

bool QtMessagePresenter::showDialog(const QString& windowTitle, const QString& messageTitle,
                                    const QString& text, const QString& iconKind,
                                    const QString& buttons)
{
    // A child of the window in front, so that it stays over it under any window manager; once it
    // closes, that window has the keyboard again (WindowFocus::DialogWatch).
    TFrmAvisoSistema dialogo(WindowFocus::frontWindow());
    dialogo.sTituloJanela = windowTitle;
    dialogo.sTituloMensagem = messageTitle;
    dialogo.sMSG = text;
    dialogo.sCaminhoIcone = iconKind;
    dialogo.sTipo = buttons;
    // The system message sounds have no portable counterpart: one beep for every kind.
    QApplication::beep();
    dialogo.exec();
    // The answer comes from bRespostaMSG after exec(), not from exec()'s result.
    return dialogo.bRespostaMSG;
}

bool QtMessagePresenter::showStandardBox(StandardBox kind, const QString& title,
                                         const QString& text, StandardButtons buttons)
{
    // Each StandardBox maps to one Qt icon: Error uses Critical and Confirmation uses Question.
    QMessageBox::Icon icone = QMessageBox::Information;
    switch (kind) {
    case StandardBox::Information:
        icone = QMessageBox::Information;
        break;
    case StandardBox::Warning:
        icone = QMessageBox::Warning;
        break;
    case StandardBox::Error:
        icone = QMessageBox::Critical;
        break;
    case StandardBox::Confirmation:
        icone = QMessageBox::Question;
        break;
    }
    const QMessageBox::StandardButtons botoes = buttons == StandardButtons::YesNo
                                                    ? (QMessageBox::Yes | QMessageBox::No)
                                                    : QMessageBox::StandardButtons(QMessageBox::Ok);
    // An empty title falls back to the application's display name.
    QMessageBox caixa(icone, title.isEmpty() ? QApplication::applicationDisplayName() : title,
                      text, botoes, WindowFocus::frontWindow());
    caixa.setObjectName(QStringLiteral("CaixaMensagemPadrao"));
    // Uses plain text, so characters such as < in the message are shown as written instead of
    // being read as markup.
    caixa.setTextFormat(Qt::PlainText);
    if (buttons == StandardButtons::YesNo) {
        caixa.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
        caixa.button(QMessageBox::No)->setText(QStringLiteral("Não"));
        // Esc answers No, so dismissing the box never counts as Yes.
        caixa.setEscapeButton(QMessageBox::No);
    }
    const int resposta = caixa.exec();
    return resposta == QMessageBox::Ok || resposta == QMessageBox::Yes;
}

void QtMessagePresenter::openWaitBox(const QString& title, const QString& text)
{
    // Instancia() is the only call here that can create the status window. Closing and progress
    // check FrmStatus first and do nothing before it exists.
    TFrmStatus::Instancia().Abrir(title, text);
}

void QtMessagePresenter::closeWaitBox()
{
    if (FrmStatus)
        FrmStatus->Fechar();
}

void QtMessagePresenter::setWaitProgress(int value, int maximum)
{
    if (FrmStatus)
        FrmStatus->DefinirProgresso(value, maximum);
}

void QtMessagePresenter::processEvents()
{
    // Runs the calling thread's pending events, such as repaints of the wait box during long work.
    QCoreApplication::processEvents();
}
