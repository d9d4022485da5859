/*
 * Receivables side of the title receipt logic: it reads one title with its customer's name, maps
 * the destination choice to BANCO_CAIXA and back, and runs the receipt and the reversal through
 * TBaixaContaReceber. Each action checks its preconditions, asks when needed, posts the write,
 * then reopens the title and sets the caption from the QUITADO the database left.
 */
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"

#include "core/TSistemaMensagens.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

// The LEFT JOIN keeps a title whose customer row is missing, with an empty NOME_CLIENTE; the
// company filter keeps another company's code from loading.
TFrmCtaReceberBaixasLogica::TFrmCtaReceberBaixasLogica(Connection& AConexao, int AEmpresa, int AUsuario, int ACaixa,
                                                       const QString& ATerminal)
    : TFrmBaixaTituloLogica(AConexao, std::make_unique<TBaixaContaReceber>(AConexao),
                            QStringLiteral("SELECT R.*, C.NOME AS NOME_CLIENTE FROM FIN_CTARECEBER R\n"
                                           "LEFT JOIN CAD_CLIENTES C ON C.CODIGO = R.CLIENTE\n"
                                           "WHERE R.CODIGO = :CODIGO AND R.EMPRESA = :EMPRESA"),
                            AEmpresa, AUsuario, ACaixa, ATerminal)
{
}

void TFrmCtaReceberBaixasLogica::lerTitulo(const Query& q)
{
    CLIENTE = q.field(QStringLiteral("CLIENTE")).asString();
    NOME_CLIENTE = q.field(QStringLiteral("NOME_CLIENTE")).asString();
    // Shown 'CAIXA' when it was received into the register, 'BANCO' otherwise.
    if (BANCO_CAIXA != u"CAIXA")
        BANCO_CAIXA = QStringLiteral("BANCO");
}

void TFrmCtaReceberBaixasLogica::ConfigurarDestino(int AIndice)
{
    // Index 1 gives BANCO, 2 gives NAO and any other index, 0 or -1, gives CAIXA; Destino maps
    // these three back to 1, 2 and 0.
    BANCO_CAIXA = AIndice == 1 ? QStringLiteral("BANCO") : AIndice == 2 ? QStringLiteral("NAO") : QStringLiteral("CAIXA");
}

int TFrmCtaReceberBaixasLogica::Destino() const
{
    return BANCO_CAIXA == u"BANCO" ? 1 : BANCO_CAIXA == u"NAO" ? 2 : 0;
}

QString TFrmCtaReceberBaixasLogica::Titulo() const
{
    return QUITADO == u"SIM" ? QStringLiteral("Contas a Receber - [Titulo já foi baixado]")
                             : QStringLiteral("Contas a Receber - [Titulo Aberto]");
}

QString TFrmCtaReceberBaixasLogica::PerguntaComplementar() const
{
    // With a real value of 100.00, paid 60.00, the balance line reads 40.00, each in the mask with
    // thousands grouping and two decimals.
    const TRestoBaixa v = resto();
    const QString mascara = QStringLiteral("###,##0.00");
    return QStringLiteral("Contas a Receber\r\no Valor pago é menor que o valor real. \rDeseja gerar uma parcela "
                          "complementar?\r\n\r\nValor Real.........: ") +
           FormatFloat(mascara, v.Real) + QStringLiteral("\r\nValor Pago.........: ") + FormatFloat(mascara, v.Quitado) +
           QStringLiteral("\r\nSaldo Complementar.: ") + FormatFloat(mascara, v.Saldo) + QStringLiteral("\r\n");
}

bool TFrmCtaReceberBaixasLogica::Baixar(TCampoBaixaReceber& AFoco)
{
    // AFoco names the field to focus after a refusal; it stays Nenhum for refusals tied to no
    // field.
    AFoco = TCampoBaixaReceber::Nenhum;
    const auto recusar = [&AFoco](const char* AMensagem, TCampoBaixaReceber ACampo) {
        TSistemaMensagens::Informar(QString::fromUtf8(AMensagem));
        AFoco = ACampo;
        return false;
    };
    if (CODIGO <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Primeiro você deve localize um documento"));
        return false;
    }
    if (DOCUMENTO.trimmed().isEmpty())
        return recusar("não há documento para baixar", TCampoBaixaReceber::Nenhum);
    if (QUITADO == u"SIM")
        return recusar("Documento já foi baixado", TCampoBaixaReceber::Nenhum);
    if (!DATA_PAGTO.isValid())
        return recusar("Informe a data de pagamento do Documento", TCampoBaixaReceber::DataPagamento);
    // These helpers decide their own refusals; on false this method adds no message.
    if (!dataPagamentoValida(AFoco))
        return false;
    if (!valoresDigitadosLidos(AFoco) || !valoresDaBaixa(AFoco))
        return false;
    // An unreadable paid value counts as 0 and is refused like a zero one.
    if (moeda(VALOR_PAGO).value_or(Currency(0)) <= Currency(0))
        return recusar("Informe o valor pago", TCampoBaixaReceber::ValorPago);
    if (SemContaBanco())
        return recusar("Informe um conta BANCO", TCampoBaixaReceber::ContaCorrente);
    // Asked before writing: the amounts are known now, and the answer goes into the same
    // transaction. What is left is the value less what was paid of it and discounted.
    const bool complementar =
        resto().Saldo > Currency(0) && TSistemaMensagens::Confirmar(PerguntaComplementar(), QStringLiteral("Confirmação"));
    TOperacaoBaixa op = operacao();
    op.NomeCliente = NomeCliente;
    // On a failed write the title is not reopened and false is returned.
    if (!postar([&] { FBaixa->Baixar(op, edicao(), complementar); }))
        return false;
    // Reopened to read the state the write left; the caption changes only when the title ended
    // fully settled.
    Abrir(CODIGO);
    if (QUITADO == u"SIM")
        Legenda = QStringLiteral("Contas a Receber - [Titulo baixado]");
    TSistemaMensagens::Avisar(QStringLiteral("Baixa realizada com sucesso!"));
    return true;
}

bool TFrmCtaReceberBaixasLogica::Estornar()
{
    // Without a loaded title nothing is checked or asked.
    if (CODIGO <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Primeiro você deve localize um documento"));
        return false;
    }
    // A title received with its sale is refused before the question; the reversal checks it
    // again under the title's lock.
    if (const QString recusa = TBaixaContaReceber::RecusaEstorno(FConexao, CODIGO); !recusa.isEmpty()) {
        TSistemaMensagens::Informar(recusa);
        return false;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Confirma estorno do documento?"), QStringLiteral("Confirmação")))
        return false;
    // The customer's name travels with the operation, as in Baixar.
    TOperacaoBaixa op = operacao();
    op.NomeCliente = NomeCliente;
    if (!postar([&] { FBaixa->Estornar(op); }))
        return false;
    Abrir(CODIGO);
    // A title of a sale no longer in force is owed by no one: the database leaves it cancelled.
    if (QUITADO == u"CENCELADO") {
        Legenda = QStringLiteral("Contas a Receber - [Titulo Cancelado]");
        TSistemaMensagens::Avisar(QStringLiteral("Documento ") + DOCUMENTO +
                                  QStringLiteral(" foi estornado e ficou cancelado: a sua venda foi cancelada "
                                                 "ou denegada e nada dele é devido."));
        return true;
    }
    // Any other status keeps the earlier caption, but the reopened message is still shown.
    if (QUITADO == u"NAO")
        Legenda = QStringLiteral("Contas a Receber - [Titulo Aberto]");
    TSistemaMensagens::Avisar(QStringLiteral("Documento ") + DOCUMENTO + QStringLiteral(" foi reaberto."));
    return true;
}
