#pragma once

// The move between two of the shop's money holders (an open cash register, an open safe, an
// active bank account): one movement on each side and both sides' totals recomputed from their
// movements, in one transaction that first locks both holders' rows in a fixed order, so two
// moves on one holder never interleave.
//
// Test seam: a hook run just before the commit (none in the program).

#include <functional>

#include <QDate>
#include <QString>

#include "platform/money/Currency.h"

class Connection;

// The kind of the origin and of each counterpart.
enum class TTipoOrigem { toNaoDefinido, toCaixa, toCofre, toBanco };

struct TDestinoInfo
{
    TTipoOrigem TipoDestino = TTipoOrigem::toNaoDefinido;
    // The ID of a CAIXA row, or the CODIGO of a COFRE or CONTA_CORRENTE row.
    int IdDestino = 0;
    QString NomeDestino;
};

struct TDadosMovimentacao
{
    TTipoOrigem TipoOrigem = TTipoOrigem::toNaoDefinido;
    int IdOrigem = 0;
    TDestinoInfo Destino;
    int IdEmpresa = 0;
    int IdUsuario = 0;
    // True: "Sangria (Saída)" out of the origin; false: "Suprimento (Entrada)" into it.
    bool Sangria = true;
    Currency Valor;
    QString Especie;
    QDate Data;
    QString Documento;
    // The origin's history (the dialog's history box).
    QString Historico;
};

class TPostagemMovimentacao
{
public:
    explicit TPostagemMovimentacao(Connection& AConexao);

    void DefinirAntesDeConfirmar(std::function<void()> AGancho) { FAntesDeConfirmar = std::move(AGancho); }

    // The origin's movement, the counterpart's, AtualizarSaldos; committed together. A holder
    // held by another terminal past the lock timeout raises PlatformError "Outro terminal está
    // movimentando esta conta. Tente novamente." with nothing written.
    void Executar(const TDadosMovimentacao& ADados);

    // Recomputes the holder's totals from its movements (inside the caller's transaction):
    // a register's withdrawals and supplies, a safe's totals over its conferred movements (its
    // TOTAL_SANGRIAS the money registers' withdrawals brought in and TOTAL_SUPRIMENTOS the money
    // it gave registers, as the counter counts them), a bank account's balance by the balance
    // rule.
    void AtualizarSaldo(TTipoOrigem ATipo, int AId);

    // "CAIXA", "COFRE" or "BANCO".
    [[nodiscard]] static QString Palavra(TTipoOrigem ATipo);

private:
    void travar(TTipoOrigem ATipo, int AId);
    // ACaixaDoOutroLado: the register on the other side of the move (0 for none), kept on a
    // safe's row.
    void lancar(TTipoOrigem ATipo, int AId, const TDadosMovimentacao& ADados, bool ADebito, const QString& ATipoMovimento,
                const QString& AHistorico, int ACaixaDoOutroLado);
    void antesDeConfirmar() const;

    Connection& FConexao;
    std::function<void()> FAntesDeConfirmar;
};
