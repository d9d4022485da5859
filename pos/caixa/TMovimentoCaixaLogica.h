#pragma once

// A withdrawal (sangria: cash from the open register to the safe or a bank account) or a supply
// (suprimento: cash from the safe or a bank account into the register), confirmed with the
// operator's password, written on both sides in one transaction, then its receipt. The rules
// and the SQL of "Retirada do Caixa" and "Suprimento de Caixa", driven by the two windows and
// by the tests without a screen.

#include <QList>
#include <QString>

#include "platform/money/Currency.h"
#include "pos/caixa/ConsultasCaixa.h"

class TdmConexao;
class Transaction;

class TMovimentoCaixaLogica
{
public:
    enum class TOperacao { Sangria, Suprimento };
    using TTipo = ConsultasCaixa::TTipoCaixaBanco;
    using TItemLista = ConsultasCaixa::TItemLista;
    enum class TCampo { Nenhum, Senha, Valor, CaixaBanco };

    TMovimentoCaixaLogica(TdmConexao& ADm, TOperacao AOperacao);

    // Creation: "Cofre", the operator from the user session, both lists opened.
    void AoCriar();
    // The operator's open register; False when the window must end with Cancel (its message
    // shown).
    bool CarregarOperador();
    // "Creditar em": points the choice at that list (reopened) and selects its first row.
    void SelecionarTipo(TTipo ATipo);

    // "F2 (Concluir)": checks, the posting, the receipt, the success message. True when the
    // movement was recorded (the window ends with OK); else the field to focus is CampoEmFoco().
    bool Concluir();
    // The postings with their balance checks; True when recorded.
    bool RegistrarSangria(Currency AValor);
    bool RegistrarSuprimento(Currency AValor);

    [[nodiscard]] const QList<TItemLista>& ListaAtual() const { return Tipo == TTipo::Cofre ? Cofres : Bancos; }
    [[nodiscard]] QString TextoEscolhido() const;
    [[nodiscard]] TCampo CampoEmFoco() const { return FCampoEmFoco; }
    [[nodiscard]] TOperacao Operacao() const { return FOperacao; }

    // "ID Operador(a)" as shown, the operator's name, "Valor", "Senha".
    QString IDOperadorTexto;
    QString NomeOperador;
    QString ValorTexto;
    QString Senha;
    TTipo Tipo = TTipo::Cofre;
    // The chosen FIN_CAIXAS_BANCOS id (the safe's or account's CODIGO); 0 for none.
    int CaixaBancoID = 0;
    QList<TItemLista> Bancos;
    QList<TItemLista> Cofres;
    int FIDCaixa = 0;
    int FIDAutorizador = 0;

private:
    [[nodiscard]] bool EhSangria() const { return FOperacao == TOperacao::Sangria; }
    [[nodiscard]] QString Lugar() const;
    void AvisarSaldoCaixa(Currency ASaldo, Currency AValor) const;
    // A supply the safe cannot pay in cash: refused, never asked.
    void AvisarSaldoCofre(Currency ASaldo, Currency AValor);
    // The chosen safe or account is gone (a safe closed since the list was read): told, focus on
    // the choice.
    void AvisarIndisponivel();
    bool PerguntarSaldoOrigem(Currency ASaldo, Currency AValor) const;
    void GravarSangria(Transaction& ATransacao, Currency AValor);
    void GravarSuprimento(Transaction& ATransacao, Currency AValor);
    // The register's movement and running totals.
    void GravarLadoCaixa(Transaction& ATransacao, Currency AValor);
    // The safe's or bank account's movement and balance.
    void GravarLadoCofre(Transaction& ATransacao, Currency AValor, int AMovimentoCaixa);

    TdmConexao& FDm;
    TOperacao FOperacao;
    int FEmpresa = 0;
    int FUsuario = 0;
    QString FTerminal;
    TCampo FCampoEmFoco = TCampo::Nenhum;
    int FMovimentoCaixa = 0;
};
