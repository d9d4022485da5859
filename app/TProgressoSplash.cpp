/*
 * Keeps the start-up step count and the per cent reached, recomputing the per cent from the step
 * on each advance, and maps that per cent to the fill's pixel width.
 */
#include "app/TProgressoSplash.h"

#include <algorithm>

void TProgressoSplash::IniciarCarregamento(int ATotalEtapas)
{
    FTotalEtapas = ATotalEtapas > 0 ? ATotalEtapas : 1;
    FEtapaAtual = 0;
    FProgressoAtual = 0;
}

void TProgressoSplash::ProximaEtapa()
{
    if (FTotalEtapas == 0)
        return;
    FEtapaAtual = std::min(FEtapaAtual + 1, FTotalEtapas);
    FProgressoAtual = std::min(FEtapaAtual * 100 / FTotalEtapas, 100);
}

void TProgressoSplash::FinalizarCarregamento()
{
    FProgressoAtual = 100;
}

int TProgressoSplash::LarguraPreenchimento(int ALarguraTrilha) const
{
    const long long produto = static_cast<long long>(std::clamp(FProgressoAtual, 0, 100)) * ALarguraTrilha;
    long long inteiro = produto / 100;
    const long long resto = produto % 100;
    // Halves go to even: 50% of 3 px is 150, so 1 rest 50, odd, becomes 2; 50% of 5 px is 250, so
    // 2 rest 50, stays 2.
    if (resto > 50 || (resto == 50 && inteiro % 2 != 0))
        ++inteiro;
    return static_cast<int>(inteiro);
}
