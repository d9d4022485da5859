#pragma once

// The move between two of the shop's money holders (an open cash register, an open safe, an
// active bank account): one movement on each side and both sides' totals recomputed from their
// movements, in one transaction that first locks both holders' rows in a fixed order, so two
// moves on one holder never interleave, and finds each still open (or active) under its lock.
// Cash never leaves a register or a safe below zero.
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

    // The origin's movement, the counterpart's, AtualizarSaldos; committed together. Refusals
    // raise PlatformError with nothing written: a holder no longer open, active or of the
    // company ("Caixa não encontrado ou não está aberto!", "Cofre não encontrado ou não está
    // aberto!", "Conta corrente não encontrada ou inativa!"); cash ('DINHEIRO') that would leave
    // the register or the safe it comes out of below zero (the negative-balance text and "Não é
    // possível retirar do caixa|cofre mais dinheiro do que há nele."); a holder held by another
    // terminal past the lock timeout ("Outro terminal está movimentando esta conta. Tente
    // novamente."). A move that waited while another terminal committed runs again.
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
    void travar(TTipoOrigem ATipo, int AId, int AEmpresa);
    void executarUmaVez(const TDadosMovimentacao& ADados);
    // ACaixaDoOutroLado: the register on the other side of the move (0 for none), kept on a
    // safe's row.
    void lancar(TTipoOrigem ATipo, int AId, const TDadosMovimentacao& ADados, bool ADebito, const QString& ATipoMovimento,
                const QString& AHistorico, int ACaixaDoOutroLado);
    void antesDeConfirmar() const;

    Connection& FConexao;
    std::function<void()> FAntesDeConfirmar;
};
