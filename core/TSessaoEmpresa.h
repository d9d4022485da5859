#pragma once

// The company the user works for and the computer the program runs on. Activating a company
// loads its CONFIG_EMPRESAS row and all its CONFIG_TERMINAIS rows; the terminal registration
// then makes this computer's row current. Every module reads its company and terminal settings
// here, never from the tables. The records are snapshots: saved settings arrive when the
// company is activated again, and the current terminal's own row also when the sale screen
// opens (RecarregarTerminalAtual), so a terminal changed on another computer works with its new
// settings from its next sale screen. Also holds the scale parameters and the card payment being
// registered at the point of sale.
//
// One instance for the whole run, reached through the global `SessaoEmpresa`: the start-up
// makes it (tests make a fresh one); while it lives it is the global. UI thread only.

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/TCartaoPagamento.h"
#include "core/TDadosEmpresa.h"
#include "core/TDadosTerminal.h"
#include "core/TParametrosBalanca.h"

class TSessaoEmpresa
{
public:
    TSessaoEmpresa();
    ~TSessaoEmpresa();
    TSessaoEmpresa(const TSessaoEmpresa&) = delete;
    TSessaoEmpresa& operator=(const TSessaoEmpresa&) = delete;

    // Loads the company and its terminals, all or nothing: on any failure (a missing row shows
    // "Erro: Empresa não encontrada!") the session stays as it was. Never raises.
    void DefinirEmpresaAtiva(int AEmpresaID);
    // Makes the named terminal of the list current (name compared without regard to case);
    // the current terminal is reset first and stays reset on failure. Never raises.
    void DefinirTerminalAtivo(const QString& ANomeTerminal);
    // Reloads the terminal list of the active company. Raises PlatformError without a company,
    // and the database's failure (the list then stays as it was).
    void RecarregarTerminais();
    // Reads the current terminal's row again (and its entry of the list); nothing when no
    // terminal is current. Raises PlatformError when the row is gone, and the database's failure;
    // the session then stays as it was.
    void RecarregarTerminalAtual();
    // No company, no terminal, both lists empty; the scale and card payment stay.
    void LimparSessao();
    [[nodiscard]] bool EmpresaSelecionada() const { return FDadosEmpresa.EstaPreenchido(); }
    [[nodiscard]] bool TerminalSelecionado() const { return FTerminalAtual.EstaPreenchido(); }
    // Fills EmpresasDisponiveis ("number|legal name|trade name|CNPJ", by legal name) and
    // activates the company when there is exactly one. Never raises.
    void CarregarEmpresasDisponiveis();
    [[nodiscard]] QString ObterResumoEmpresa() const;
    [[nodiscard]] QString ObterResumoTerminal() const;
    // The first terminal of the list with that name (or IP), without regard to case; a reset
    // record when there is none.
    [[nodiscard]] TDadosTerminal ObterTerminalPorNome(const QString& ANome) const;
    [[nodiscard]] TDadosTerminal ObterTerminalPorIP(const QString& AIP) const;
    // The cash-register terminals of the list, in list order.
    [[nodiscard]] QList<TDadosTerminal> ObterTerminaisCaixa() const;

    [[nodiscard]] TParametrosBalanca& ParametrosBalanca() { return *FParametrosBalanca; }
    [[nodiscard]] const TParametrosBalanca& ParametrosBalanca() const { return *FParametrosBalanca; }
    [[nodiscard]] TCartaoPagamento& CartaoPagamento() { return FCartaoPagamento; }
    [[nodiscard]] const TDadosEmpresa& DadosEmpresa() const { return FDadosEmpresa; }
    [[nodiscard]] const TDadosTerminal& TerminalAtual() const { return FTerminalAtual; }
    [[nodiscard]] const QList<TDadosTerminal>& TerminaisDisponiveis() const { return FTerminaisDisponiveis; }
    [[nodiscard]] const QStringList& EmpresasDisponiveis() const { return FEmpresasDisponiveis; }

private:
    void Logar(const QString& AFormulario, const QString& AAcao, const QString& ADetalhes) const;

    std::unique_ptr<TParametrosBalanca> FParametrosBalanca;
    TCartaoPagamento FCartaoPagamento;
    TDadosEmpresa FDadosEmpresa;
    TDadosTerminal FTerminalAtual;
    QList<TDadosTerminal> FTerminaisDisponiveis;
    QStringList FEmpresasDisponiveis;
    TSessaoEmpresa* FAnterior = nullptr;
};

// The program's company session; nullptr when none exists.
extern TSessaoEmpresa* SessaoEmpresa;
