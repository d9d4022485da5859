#pragma once

// Opening a cashier's shift: the opening balance is taken out of a bank account or an open safe
// and put in the register, all in one transaction. The rules and the SQL of "Abertura de Caixa",
// driven by its window and by the tests without a screen. Messages go through TSistemaMensagens.

#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"
#include "pos/caixa/ConsultasCaixa.h"

class TdmConexao;
class Transaction;

class TfrmAberturaCaixaLogica
{
public:
    using TTipo = ConsultasCaixa::TTipoCaixaBanco;
    using TItemLista = ConsultasCaixa::TItemLista;
    enum class TCampo { Nenhum, SaldoInicial, Origem };

    struct TCaixaAbertoLinha
    {
        int ID = 0;
        QString NOME_TERMINAL;
        QDate DATA_ABRE_CAIXA;
        QString HORA_ABRE_CAIXA;
        Currency VLR_ABRE_CAIXA;
    };

    explicit TfrmAberturaCaixaLogica(TdmConexao& ADm);

    // Creation: "Banco", the date of now, the operator from the user session, "0,00".
    void AoCriar();
    // Showing: both lists, the open shifts and their warning; the first bank selected. True when
    // "F2 - Abrir Caixa" may be used.
    bool AoExibir();

    void CarregarBancos();
    void CarregarCofres();
    void CarregarCaixasAbertos();
    // Warns about the first open shift of this company, operator and terminal; False then.
    bool VerificarCaixaAberto();

    // The radio group: points the choice at that list (loading it when needed) and selects its
    // first row (0 when empty).
    void SelecionarTipo(TTipo ATipo);

    // "1.234,56" is 1234,56; text that is not a number is 0.
    [[nodiscard]] Currency SaldoInicial() const;
    bool ValidarDados();
    bool ValidarSaldoOrigem();
    // "Abrir Caixa": checks, confirmation, the posting, the success message, then the operator's
    // sales whose money waited for a register posted into it (TVendasAguardandoCaixa, told). True
    // when the shift was opened (the window ends with OK); otherwise the field to focus is in
    // CampoEmFoco().
    bool AbrirCaixa();

    [[nodiscard]] const QList<TItemLista>& ListaAtual() const { return Tipo == TTipo::Cofre ? Cofres : Bancos; }
    [[nodiscard]] TCampo CampoEmFoco() const { return FCampoEmFoco; }
    [[nodiscard]] int IDCaixa() const { return FIDCaixa; }
    [[nodiscard]] bool PodeAbrir() const { return FPodeAbrir; }

    QDateTime DataAbertura;
    int IDOperador = 0;
    QString NomeOperador;
    QString SaldoInicialTexto = QStringLiteral("0,00");
    QString Observacoes;
    TTipo Tipo = TTipo::Banco;
    // The chosen bank account's or safe's CODIGO; 0 for none.
    int OrigemID = 0;
    QList<TItemLista> Bancos;
    QList<TItemLista> Cofres;
    QList<TCaixaAbertoLinha> CaixasAbertos;

private:
    enum class TResultadoGravacao { Gravado, Recusado };
    // The posting; Recusado when the locked reading refused it (its message was shown).
    TResultadoGravacao GravarAbertura(Currency AValor);
    void RegistrarContrapartida(Transaction& ATransacao, int AIDCaixa, Currency AValor);
    // The operator's row locked in ATransacao and read again: "Seu usuário foi excluído em
    // outro terminal; o caixa não foi aberto." (or "desativado", "bloqueado"), "" when he may
    // still open one.
    [[nodiscard]] QString RecusaDoOperador(Transaction& ATransacao);
    // The Part's check of an origin's balance against the opening balance, with its messages.
    bool ConferirSaldo(const std::optional<Currency>& ADisponivel, Currency AValor);
    [[nodiscard]] QString TextoOrigem() const;
    void RegistrarErro(const QString& ACodigo, const QString& AMensagem) const;

    TdmConexao& FDm;
    int FEmpresa = 0;
    QString FTerminal;
    bool FBancosCarregados = false;
    bool FCofresCarregados = false;
    bool FPodeAbrir = true;
    int FIDCaixa = 0;
    TCampo FCampoEmFoco = TCampo::Nenhum;
};
