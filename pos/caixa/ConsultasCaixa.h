#pragma once

// What the four cash-register dialogs share: the bank and safe lists, the operator's open
// register, the balance of a safe or bank account (locked inside a posting), the bank side of a
// movement, and the operator's password check.

#include <functional>
#include <optional>

#include <QDate>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"

class Connection;
class Transaction;

namespace ConsultasCaixa {

enum class TTipoCaixaBanco { Banco, Cofre };

// "BANCO" or "COFRE".
[[nodiscard]] QString PalavraTipo(TTipoCaixaBanco ATipo);

struct TItemLista
{
    int ID = 0;
    QString Texto;
};

// FIN_CAIXAS_BANCOS: the company's active banks by id, or its active safes (the default ones
// first, then by id); each line "ID_CAIXA_BANCO - DESCRICAO".
[[nodiscard]] QList<TItemLista> ListaCaixasBancos(Connection& AConexao, TTipoCaixaBanco ATipo, int AEmpresa);

struct TCaixaAberto
{
    int ID = 0;
    QString NOME_TERMINAL;
    QDate DATA_ABRE_CAIXA;
    QString HORA_ABRE_CAIXA;
    Currency VLR_ABRE_CAIXA;
    // The user it is open in the name of (CaixaAbertoSemUsuario): his id, and his name while his
    // row exists, '' once deleted.
    int ID_USUARIO = 0;
    QString NOME_USUARIO;
};

// The company's oldest 'ABERTO' shift whose user can no longer close it: deleted (by an older
// version, which did not ask) or inactive; nothing when there is none. Only an administrator
// closes it.
[[nodiscard]] std::optional<TCaixaAberto> CaixaAbertoSemUsuario(Connection& AConexao, int AEmpresa);

// The operator's 'ABERTO' shift of the company on this terminal, else the newest on any
// terminal (newest opening date, then highest id); nothing when there is none.
[[nodiscard]] std::optional<TCaixaAberto> CaixaAbertoDoOperador(Connection& AConexao, int AEmpresa, int AUsuario,
                                                                const QString& ATerminal);

// The available balance of the open safe (SALDO of VIEW_COFRE_SALDO: the money of its
// conferred movements, as the safe window and the moves dialog show it) or of the bank account
// (COALESCE(SALDO, 0) of CONTA_CORRENTE) of that CODIGO and company; nothing when there is no
// such row (a safe closed since the list was read is none: money reaches only an open safe).
// With a transaction the row is read there and the safe's or account's row locked until it
// ends, so a closing of the safe waits for the posting.
[[nodiscard]] std::optional<Currency> SaldoCaixaBanco(Connection& AConexao, Transaction* ATransacao,
                                                      TTipoCaixaBanco ATipo, int ACodigo, int AEmpresa);
// "%s não encontrado ou não está disponível!" CR LF CR LF "Por favor, selecione outro %s." with
// the kind word: the refusal of a safe or account SaldoCaixaBanco did not find.
[[nodiscard]] QString TextoIndisponivel(TTipoCaixaBanco ATipo);

// The cash a register holds now: its opening balance plus its cash credits other than the
// opening movement, less its cash debits, over movements in force (0 when it is not found).
// Card, PIX, cheque and term takings are not in the drawer and do not count.
[[nodiscard]] Currency SaldoDinheiroCaixa(Connection& AConexao, Transaction* ATransacao, int ACaixa, int AEmpresa);

struct TMovimentoBanco
{
    int EMPRESA = 0;
    int CTA_CORRENTE = 0;
    QDate DATA;
    QString HISTORICO;
    Currency CREDITO;
    Currency DEBITO;
    int ID_USUARIO = 0;
    QString OBSERVACOES;
};

// In ATransacao: locks the account, writes the effective movement with SALDO_ANTERIOR = the
// locked balance and SALDO_ATUAL = that + credit - debit, and moves SALDO by the same amount
// (DATA_ATUALIZACAO now). Raises PlatformError "Falha ao atualizar saldo do banco!" when the
// account of that company does not exist.
void LancarBanco(Connection& AConexao, Transaction& ATransacao, const TMovimentoBanco& AMovimento);

enum class TMotivoCofre { Abertura, Sangria, Suprimento };

struct TMovimentoCofre
{
    TMotivoCofre Motivo = TMotivoCofre::Sangria;
    int ID_COFRE = 0;
    int ID_EMPRESA = 0;
    int ID_USUARIO = 0;
    QDate DATA;
    QString HORA;
    QString HISTORICO;
    Currency VALOR;
    // The register involved; 0 for an opening.
    int ID_CAIXA = 0;
    QString OBSERVACOES;
};

// In ATransacao: the safe's cash movement (a debit for an opening or a supply, a credit for a
// withdrawal, conferred) and its running totals (an opening: SALDO_FINAL, TOTAL_SAIDAS and
// VALOR_DINHEIRO of the open safe; a withdrawal or supply: SALDO_FINAL, VALOR_DINHEIRO and its own
// total and count). Raises PlatformError "Falha ao atualizar saldo do cofre! Verifique se o cofre
// está aberto." when no such open safe of that company is updated (the caller has found it open
// under its lock first).
void LancarCofre(Connection& AConexao, Transaction& ATransacao, const TMovimentoCofre& AMovimento);

// Runs APostagem in a transaction of its own and commits it when APostagem returns True (False:
// refused, rolled back). A lock conflict that comes back before the lock timeout means another
// terminal committed the row this one waited for: the posting runs again from the start, up to
// five times. A conflict after the whole timeout (the row still held) and every other failure
// roll back and raise.
bool ExecutarPostagem(Connection& AConexao, const std::function<bool(Transaction&)>& APostagem);

// True when the typed password is the stored password of user AUsuario, compared as the login
// compares it (TSenhaUsuario::ConferirDigitada: exactly as typed). False for a missing user, a
// password of blanks only or an empty stored value.
[[nodiscard]] bool SenhaDoUsuarioConfere(Connection& AConexao, int AUsuario, const QString& ADigitada);
// True when the user row exists.
[[nodiscard]] bool UsuarioExiste(Connection& AConexao, int AUsuario);

} // namespace ConsultasCaixa
