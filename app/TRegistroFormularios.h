#pragma once

// The one table of the module windows that the main window opens: for each its component name
// (the class name without its leading "T", the window's objectName, by which an open tab is
// found again), the functionality code its rights are kept under (one of the codes of
// FORMULARIO), the action that opens it with its caption and key, how it opens, the name used
// in the messages of a failed opening, and the factory that makes it.

#include <functional>
#include <vector>

#include <QKeySequence>
#include <QString>

class QWidget;
class TfrmUniversal;

enum class TModoAbertura {
    maAba,     // in a tab of the main window, at most once
    maModal,   // modally, owned by the main window, freed when it closes
    maPDV,     // the sale screen: the off-line NFC-e notice first, then modally
    maSobre    // the About box: modally, without a rights check
};

struct TFormularioRegistrado
{
    QString NomeComponente;
    // Empty only for the About box, which needs no right.
    QString CodigoFuncionalidade;
    QString Acao;
    QString Caption;
    QKeySequence Atalho;
    TModoAbertura Modo = TModoAbertura::maAba;
    QString Nome;
    std::function<TfrmUniversal*(QWidget* AOwner)> Fabrica;
};

[[nodiscard]] const std::vector<TFormularioRegistrado>& FormulariosRegistrados();
