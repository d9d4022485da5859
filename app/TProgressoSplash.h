#pragma once

// The splash window's progress: how many start-up steps there are, which one runs, the per cent
// reached and the width of the bar's fill. Never raises.

class TProgressoSplash
{
public:
    // ATotalEtapas, or 1 when that is 0 or less; step and progress back to 0.
    void IniciarCarregamento(int ATotalEtapas);
    // One step more, capped at the total; the progress is step × 100 / total (integer
    // division), capped at 100. Nothing before IniciarCarregamento.
    void ProximaEtapa();
    // Progress 100; the step stays.
    void FinalizarCarregamento();

    // The fill's width on a track of ALarguraTrilha pixels: the progress clamped to 0..100,
    // × the width / 100, rounded to the nearest integer with halves to even.
    [[nodiscard]] int LarguraPreenchimento(int ALarguraTrilha) const;

    [[nodiscard]] int TotalEtapas() const { return FTotalEtapas; }
    [[nodiscard]] int EtapaAtual() const { return FEtapaAtual; }
    [[nodiscard]] int ProgressoAtual() const { return FProgressoAtual; }

private:
    int FTotalEtapas = 0;
    int FEtapaAtual = 0;
    int FProgressoAtual = 0;
};
