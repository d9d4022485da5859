#pragma once

// What the payable's and the receivable's settlement windows share: the title's row as texts,
// the settlement's start (from the register, today), the bank account's text, the settlement
// amounts computed when the discount rate is left, and the posting (TBaixaTitulo) with its
// refusals and failures told. TFrmCtaPagarBaixasLogica and TFrmCtaReceberBaixasLogica add the
// checks, the questions and the messages of each.

#include <memory>
#include <optional>

#include <QDate>
#include <QList>
#include <QString>

#include "finance/baixa/TBaixaTitulo.h"
#include "finance/baixa/TCalculoBaixa.h"

class Connection;
class Query;

// The field a refused settlement puts the focus on.
enum class TCampoBaixa { Nenhum, DataPagamento, ValorPago, ContaCorrente, Desconto, Juros, Multa, Cartorio, Boleto, PlanoConta };

class TFrmBaixaTituloLogica
{
public:
    virtual ~TFrmBaixaTituloLogica() = default;
    TFrmBaixaTituloLogica(TFrmBaixaTituloLogica&&) = default;

    // Reads title ACodigo of the company with its person's name; False when there is none.
    bool Abrir(int ACodigo);
    // The settlement's start from the open list: paid from the register, today.
    virtual void IniciarBaixa();
    // The account's "DADOS_CONTA"; empty for none, an unknown code or another company's account.
    [[nodiscard]] QString DadosConta(int AConta) const;
    // The company whose title this is: its accounts are the only ones offered and taken.
    [[nodiscard]] int Empresa() const { return FEmpresa; }
    // The six steps over the amount texts (empty stays empty until computed); the discount and
    // charges computed from are kept as the last computation's.
    void CalcularValoresBaixa();
    // Before a settlement is written, and whenever the window leaves a rate or a charge: when the
    // discount or a charge differs from the last computation's, the six steps run again (the
    // amount paid with them); otherwise the computed amounts (discount, interest, total charges)
    // are brought in line and the amount paid, which the user may have typed or left empty, is
    // kept.
    void AtualizarValoresBaixa();

    // The choice "Conta Para Recebimento" by its index.
    virtual void ConfigurarDestino(int AIndice) = 0;
    [[nodiscard]] virtual int Destino() const = 0;
    // The caption for the row.
    [[nodiscard]] virtual QString Titulo() const = 0;
    // The settlement with its checks, question and messages; True when written (the window then
    // closes). AFoco is the field a refusal puts the focus on.
    virtual bool Baixar(TCampoBaixa& AFoco) = 0;
    // The reversal with its question and messages; True when written.
    virtual bool Estornar() = 0;
    // The supplier's or customer's code and name.
    [[nodiscard]] virtual QString Pessoa() const = 0;
    [[nodiscard]] virtual QString NomePessoa() const = 0;

    // The posting, for its test seam.
    [[nodiscard]] TBaixaTitulo& Baixa() { return *FBaixa; }
    // The last settlement was refused because another terminal changed the title meanwhile: the
    // fields now hold the title as it stands (the settlement started again when it is still
    // open), for the window to show.
    [[nodiscard]] bool Relido() const { return FRelido; }

    int CODIGO = 0;
    QDate DATA;
    QDate VENCIMENTO;
    QString DOCUMENTO;
    QString NOSSONUMERO;
    QString VALOR;
    QString ID_PLANO_CONTA;
    QString DESCONTO;
    QString DESCONTOVALOR;
    QString DESPESAS_JUROS;
    QString DESPESAS_JUROSVALOR;
    QString DESPESAS_MULTA;
    QString DESPESAS_CARTORIO;
    QString DESPESAS_BOLETO;
    QString DESPESAS_TOTAL;
    QDate DATA_PAGTO;
    QString VALOR_PAGO;
    QString HISTORICO;
    QString OBSERVACAO;
    QString BANCO_CAIXA;
    QString CONTA_CREDITO;
    QString QUITADO;

protected:
    // ASqlAbrir reads the row by :CODIGO and :EMPRESA with whatever the window adds.
    TFrmBaixaTituloLogica(Connection& AConexao, std::unique_ptr<TBaixaTitulo> ABaixa, QString ASqlAbrir, int AEmpresa, int AUsuario,
                          int ACaixa, const QString& ATerminal);

    // The window's own columns of the row read by Abrir.
    virtual void lerTitulo(const Query& AConsulta) = 0;
    [[nodiscard]] TEdicaoBaixa edicao() const;
    // Every amount the user types, read the one way typed money is (ValorDigitado: money in
    // cents, rates with up to four decimals, none negative; empty is 0): the first one refused
    // is told with the reader's message and its field put in AFoco; False then.
    [[nodiscard]] bool valoresDigitadosLidos(TCampoBaixa& AFoco) const;
    // The payment date between the title's issue and today (an empty one is refused before);
    // told, with its field in AFoco, otherwise.
    [[nodiscard]] bool dataPagamentoValida(TCampoBaixa& AFoco) const;
    // After the typed amounts were read: AtualizarValoresBaixa, then the parts checked to add up
    // (TCalculoBaixa::RecusaPartes) and the title's entry checked (TBaixaTitulo::SemConta); a
    // refusal is told with its field in AFoco.
    [[nodiscard]] bool valoresDaBaixa(TCampoBaixa& AFoco);
    // What the settlement covers of the title and what is left, by the fields as they stand.
    [[nodiscard]] TRestoBaixa resto() const;
    // ATabela: FIN_CTAPAGAR or FIN_CTARECEBER.
    [[nodiscard]] virtual QString tabela() const = 0;
    // Paid through a bank ('BANCO') without an account of the company: none typed, or a code
    // that is no account of it (another company's is refused as none).
    [[nodiscard]] bool SemContaBanco() const;
    [[nodiscard]] TOperacaoBaixa operacao() const;
    // Runs the posting; a refusal is told (Informar), another failure shown as an error box;
    // False then. A title changed meanwhile (TErroTituloMudou) is read again first and the
    // message says what to do (MensagemRelido).
    template <typename F>
    bool postar(F&& AAcao);
    // The title read again after a refusal for a change made elsewhere: Abrir, then the
    // settlement's start while it is still open.
    void relerTitulo();
    // The refusal's reason, that nothing was written and, while the title is open, the key that
    // settles it as it now stands.
    [[nodiscard]] QString MensagemRelido(const QString& AMotivo) const;

    // An amount field as it stands (the one reader, silent: a refused text counts 0 until the
    // settlement reads it with its message); empty stays empty.
    [[nodiscard]] static std::optional<Currency> moeda(const QString& ATexto);
    [[nodiscard]] static std::optional<int> inteiro(const QString& ATexto);

    Connection& FConexao;
    int FEmpresa = 0;
    int FUsuario = 0;
    int FCaixa = 0;
    QString FTerminal;

    std::unique_ptr<TBaixaTitulo> FBaixa;
    // The amount and state Abrir read: the settlement names them (TOperacaoBaixa::Lido).
    std::optional<TTituloLido> FLido;
    bool FRelido = false;

    // The discount rate and the charges as the last computation (or the opening) read them.
    [[nodiscard]] QList<Currency> entradasCalculo() const;
    QList<Currency> FEntradasCalculadas;
    // The title's entry as Abrir read it.
    std::optional<int> FContaLida;

private:
    QString FSqlAbrir;
};

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "platform/ui/MessagePresenter.h"

template <typename F>
bool TFrmBaixaTituloLogica::postar(F&& AAcao)
{
    FRelido = false;
    try {
        AAcao();
        return true;
    } catch (const TErroTituloMudou& e) {
        // Nothing was written; the window shows the title as it stands now.
        relerTitulo();
        TSistemaMensagens::Informar(MensagemRelido(e.mensagem()));
    } catch (const TErroBaixa& e) {
        TSistemaMensagens::Informar(e.mensagem());
    } catch (const std::exception& e) {
        // Rolled back; shown as it came, the window stays open.
        MessagePresenter::current().showStandardBox(StandardBox::Error, QString(), TClassificacaoErro::Mensagem(e),
                                                    StandardButtons::Ok);
    }
    return false;
}
