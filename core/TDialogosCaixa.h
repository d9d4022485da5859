#pragma once

// The four cash-register dialogs (opening, closing, withdrawal, supply) as the windows outside
// the point of sale reach them: each shows its modal window and answers True when the shift was
// opened or closed or the movement recorded. The point of sale builds them; the program installs
// them at start-up, tests install their own.

#include <functional>

struct TDialogosCaixa
{
    std::function<bool()> AbrirCaixa;
    std::function<bool()> FecharCaixa;
    std::function<bool()> Sangria;
    std::function<bool()> Suprimento;
};

// The installed dialogs; empty functions when none are installed.
[[nodiscard]] const TDialogosCaixa& DialogosCaixa();
void DefinirDialogosCaixa(TDialogosCaixa ADialogos);
