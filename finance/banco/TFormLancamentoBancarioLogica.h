#pragma once

// The rules of the new bank entry: its defaults, the account list with the chosen account's
// balance, the suggested document, the checks in order and the one-transaction save (the
// movement and, when "Efetivar" is checked, its balance change). The dialog
// (TFormLancamentoBancario) wires its widgets to the fields below.

#include <vector>

#include <QDate>
#include <QString>

#include "finance/banco/TContasBancarias.h"
#include "finance/banco/TPostagemBancaria.h"

class Connection;

// The field a failed check puts the focus on.
enum class TCampoBancario { Nenhum, Data, Conta, ContaDestino, Valor, Historico, Documento };

class TFormLancamentoBancarioLogica
{
public:
    TFormLancamentoBancarioLogica(Connection& AConexao, int AIdEmpresa, int AIdUsuario);

    // Prepares a new entry: its title and the showing defaults.
    void NovoLancamento();
    // The showing defaults: today, credit, "Efetivar" checked, no account, empty texts, the
    // suggested document, and the account list (empty or failing: told).
    void Mostrar();
    // "DOC1" on an empty table, else "DOC" + (highest CODIGO + 1); "DOC" + the clock's
    // "yyyymmddhhnnss" when the query fails.
    [[nodiscard]] QString GerarNumeroDocumento() const;
    // The chosen account's balance as loaded, "R$ 0,00" without one.
    [[nodiscard]] QString TextoSaldo() const;
    // The first failing check, told; Nenhum when all pass.
    TCampoBancario ValidarLancamento();
    // Checks and writes; True when saved (and told), the dialog then ends with OK.
    bool SalvarLancamento();
    // "Deseja realmente cancelar?"; True for Yes.
    [[nodiscard]] bool Cancelar() const;

    // The posting, for its test seam.
    [[nodiscard]] TPostagemBancaria& Postagem() { return FPostagem; }
    [[nodiscard]] const std::vector<TContaBancaria>& Contas() const { return FContas; }

    QString Titulo;
    QDate Data;
    // Index in Contas(); -1 for none.
    int Conta = -1;
    bool Credito = true;
    bool Efetivar = true;
    QString Valor;
    QString Documento;
    QString Historico;
    QString Observacoes;

private:
    Connection& FConexao;
    int FIdEmpresa = 0;
    int FIdUsuario = 0;
    std::vector<TContaBancaria> FContas;
    TPostagemBancaria FPostagem;
    Currency FValorLido;
};
