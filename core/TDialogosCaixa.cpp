/*
 * Holds the installed cash dialogs in one function-local static, read by reference and replaced
 * whole by DefinirDialogosCaixa.
 */
#include "core/TDialogosCaixa.h"

namespace {

TDialogosCaixa& Dialogos()
{
    static TDialogosCaixa dialogos;
    return dialogos;
}

} // namespace

const TDialogosCaixa& DialogosCaixa()
{
    return Dialogos();
}

void DefinirDialogosCaixa(TDialogosCaixa ADialogos)
{
    Dialogos() = std::move(ADialogos);
}
