#pragma once

// The rules of the transfer between two of the company's accounts: its defaults, both account
// lists with their balances, the checks in order and the one-transaction transfer, whose origin
// debit refuses an amount the origin no longer holds. The dialog (TFormTransferenciaBancaria)
// wires its widgets to the fields below.

#include <vector>

#include <QDate>
#include <QString>

#include "finance/banco/TContasBancarias.h"
#include "finance/banco/TFormLancamentoBancarioLogica.h"
#include "finance/banco/TPostagemBancaria.h"

class Connection;

class TFormTransferenciaBancariaLogica
{
public:
    TFormTransferenciaBancariaLogica(Connection& AConexao, int AIdEmpresa, int AIdUsuario);

    // The showing defaults and the account list (empty or failing: told).
    void Mostrar();
    // The balance of the origin or the destination as loaded, "R$ 0,00" without one.
    [[nodiscard]] QString TextoSaldo(int AConta) const;
    // The first failing check, told; Nenhum when all pass. The balance check uses the balance
    // loaded when the dialog was shown; the transfer checks it again when it writes.
    TCampoBancario ValidarTransferencia();
    // Checks and transfers; True when done (and told), the dialog then ends with OK.
    bool ExecutarTransferencia();
    [[nodiscard]] bool Cancelar() const;

    [[nodiscard]] TPostagemBancaria& Postagem() { return FPostagem; }
    [[nodiscard]] const std::vector<TContaBancaria>& Contas() const { return FContas; }

    QDate Data;
    // Indexes in Contas(); -1 for none.
    int Origem = -1;
    int Destino = -1;
    QString Valor;
    QString Historico;
    QString Observacoes;

private:
    [[nodiscard]] bool valida(int AConta) const { return AConta >= 0 && AConta < static_cast<int>(FContas.size()); }

    Connection& FConexao;
    int FIdEmpresa = 0;
    int FIdUsuario = 0;
    std::vector<TContaBancaria> FContas;
    TPostagemBancaria FPostagem;
    Currency FValorLido;
};
