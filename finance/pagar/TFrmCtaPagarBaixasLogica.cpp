/*
 * Adds the payable-specific rules to the shared settlement logic. The base query is given one
 * payable of this company with its supplier's name and its purchase's posting flag, and lerTitulo
 * reads the extra columns. Baixar runs a fixed chain of checks: each refusal returns false, and
 * some also name the field to focus in AFoco. It then asks the complementary question and writes
 * through postar and FBaixa. Estornar does the same for a reversal. After either write,
 * Abrir(CODIGO) reloads the title so the window shows the stored row.
 */
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"

#include <optional>

#include "core/TSistemaMensagens.h"
#include "core/compras/TTotalNotaCompras.h"
#include "core/caixa/TSaldoCaixa.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

// The LEFT JOINs keep a payable whose supplier or purchase row is missing; the supplier's name and
// COMPRA_BAIXADA then come back null.
TFrmCtaPagarBaixasLogica::TFrmCtaPagarBaixasLogica(Connection& AConexao, int AEmpresa, int AUsuario, int ACaixa,
                                                   const QString& ATerminal)
    : TFrmBaixaTituloLogica(AConexao, std::make_unique<TBaixaContaPagar>(AConexao),
                            QStringLiteral("SELECT P.*, F.NOME AS NOME_FORNECEDOR, C.ATUALIZADO AS COMPRA_BAIXADA\n"
                                           "FROM FIN_CTAPAGAR P\n"
                                           "LEFT JOIN CAD_FORNECEDOR F ON F.CODIGO = P.FORNECEDOR\n"
                                           "LEFT JOIN COMPRAS C ON C.CODIGO = P.IDCOMPRA\n"
                                           "WHERE P.CODIGO = :CODIGO AND P.EMPRESA = :EMPRESA"),
                            AEmpresa, AUsuario, ACaixa, ATerminal)
{
}

// Runs on the row the base query returned and fills only the columns the base does not read.
void TFrmCtaPagarBaixasLogica::lerTitulo(const Query& q)
{
    FORNECEDOR = q.field(QStringLiteral("FORNECEDOR")).asString();
    NomeFornecedor = q.field(QStringLiteral("NOME_FORNECEDOR")).asString();
    // Only the exact text 'SIM' blocks payment; any other text leaves the title payable.
    CanceladaFornecedor = q.field(QStringLiteral("CANCELADA_FORNECEDOR")).asString() == u"SIM";
    NotaFiscalCompra = q.field(QStringLiteral("NOTAFISCAL")).asString();
    CompraBaixada = q.field(QStringLiteral("COMPRA_BAIXADA")).asString() == u"SIM";
    // A title never settled has no source and shows 'BANCO'.
    if (BANCO_CAIXA != u"CAIXA")
        BANCO_CAIXA = QStringLiteral("BANCO");
}

void TFrmCtaPagarBaixasLogica::IniciarBaixa()
{
    // The base fills its defaults first, so the check below sees the loaded paid amount. For
    // example, a VALOR_PAGO of 0 or one that does not parse is recomputed from the title, while
    // 150.00 is kept.
    TFrmBaixaTituloLogica::IniciarBaixa();
    if (moeda(VALOR_PAGO).value_or(Currency(0)) <= Currency(0))
        CalcularValoresBaixa();
}

void TFrmCtaPagarBaixasLogica::ConfigurarDestino(int AIndice)
{
    // Any index other than 1 means the register. Clearing CONTA_CREDITO stops a bank account
    // chosen earlier from travelling with a cash payment.
    if (AIndice == 1) {
        BANCO_CAIXA = QStringLiteral("BANCO");
    } else {
        BANCO_CAIXA = QStringLiteral("CAIXA");
        CONTA_CREDITO.clear();
    }
}

QString TFrmCtaPagarBaixasLogica::Titulo() const
{
    return QUITADO == u"SIM" ? QStringLiteral("Contas a Pagar - [Titulo já foi baixado]")
                             : QStringLiteral("Contas a Pagar - [Titulo Aberto]");
}

QString TFrmCtaPagarBaixasLogica::PerguntaComplementar() const
{
    // The three figures come straight from resto() at the moment of the call, so the question
    // reflects the amounts last read. This method only formats them with the mask.
    const TRestoBaixa r = resto();
    const QString mascara = QStringLiteral("###,##0.00");
    return QStringLiteral("Contas a Pagar\r\no Valor pago é menor que o valor real. Deseja gerar uma parcela "
                          "complementar?\r\nValor Real.........: ") +
           FormatFloat(mascara, r.Real) + QStringLiteral("\r\nValor Pago.........: ") + FormatFloat(mascara, r.Quitado) +
           QStringLiteral("\r\nSaldo Complementar.: ") + FormatFloat(mascara, r.Saldo) + QStringLiteral("\r\n");
}

bool TFrmCtaPagarBaixasLogica::Baixar(TCampoBaixaPagar& AFoco)
{
    // Reset first, so a refusal that names no field leaves Nenhum.
    AFoco = TCampoBaixaPagar::Nenhum;
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Deseja baixar esta parcela?"), QStringLiteral("Confirmação")))
        return false;
    if (DOCUMENTO.trimmed().isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("não há documento para baixar"));
        return false;
    }
    if (QUITADO == u"SIM") {
        TSistemaMensagens::Informar(QStringLiteral("Documento já foi baixado"));
        return false;
    }
    // A mark that arrives after the title was read is refused by the database with the same text.
    if (CanceladaFornecedor) {
        TSistemaMensagens::Informar(TBaixaContaPagar::MensagemCanceladaFornecedor(DOCUMENTO, NotaFiscalCompra,
                                                                                  CompraBaixada));
        return false;
    }
    // A freight an older import wrote twice (its supplier's instalments carry it): paid only on
    // the user's word.
    if (const QList<TFreteDobrado> dobrado = TTotalNotaCompras::FretesDobrados(FConexao, CODIGO); !dobrado.isEmpty()
        && !TSistemaMensagens::Confirmar(TTotalNotaCompras::MensagemFretesDobrados(dobrado)
                                             + QStringLiteral("\rDeseja baixar esta conta mesmo assim?"),
                                         QStringLiteral("Confirmação")))
        return false;
    // An older version reopened it after its supplier's cancellation (or kept it before it could
    // say so): paid only on the user's word.
    if (const QList<TParcelaReaberta> reaberta = TTotalNotaCompras::ParcelasReabertas(FConexao, CODIGO);
        !reaberta.isEmpty()
        && !TSistemaMensagens::Confirmar(TTotalNotaCompras::MensagemParcelasReabertas(reaberta)
                                             + QStringLiteral("\rDeseja baixar esta conta mesmo assim?"),
                                         QStringLiteral("Confirmação")))
        return false;
    // A missing date is caught here, before dataPagamentoValida, which gets AFoco so it can name
    // the field itself.
    if (!DATA_PAGTO.isValid()) {
        TSistemaMensagens::Informar(QStringLiteral("Informe a data de pagamento do Documento"));
        AFoco = TCampoBaixaPagar::DataPagamento;
        return false;
    }
    if (!dataPagamentoValida(AFoco))
        return false;
    // Short-circuits: valoresDaBaixa runs only after the typed values were read successfully.
    // Either one may set the focus.
    if (!valoresDigitadosLidos(AFoco) || !valoresDaBaixa(AFoco))
        return false;
    // Taken after the values were parsed, so this is the amount that will be written. An empty or
    // unparseable amount counts as zero, which triggers the question below.
    const Currency pago = moeda(VALOR_PAGO).value_or(Currency(0));
    if (pago <= Currency(0) &&
        !TSistemaMensagens::Confirmar(QStringLiteral("O valor pago está vazio. Deseja baixar este título mesmo assim?"),
                                      QStringLiteral("Confirmação"))) {
        AFoco = TCampoBaixaPagar::ValorPago;
        return false;
    }
    // The bank-account check comes after the amount, so a zero payment the user declined never
    // reaches it.
    if (SemContaBanco()) {
        TSistemaMensagens::Informar(QStringLiteral("Selecione um conta BANCo"));
        AFoco = TCampoBaixaPagar::ContaCorrente;
        return false;
    }
    // Cash paid out of the register: a drawer left below zero is the person's explicit choice.
    if (BANCO_CAIXA == u"CAIXA" &&
        !TSaldoCaixa::ConfirmarSaida(FConexao, FCaixa, FEmpresa, pago.arredondarABNT(2),
                                     QStringLiteral("Pagamento do título ") + DOCUMENTO.trimmed())) {
        // Declining the register's question sends the focus back to the paid amount; nothing has
        // been written yet.
        AFoco = TCampoBaixaPagar::ValorPago;
        return false;
    }
    // Asked before writing: the amounts are known now, and the answer goes into the same
    // transaction. What is left is the value less what was paid of it and discounted.
    const bool complementar =
        resto().Saldo > Currency(0) && TSistemaMensagens::Confirmar(PerguntaComplementar(), QStringLiteral("Confirmação"));
    // The lambda captures complementar, so the write applies the answer given above. A false
    // return from postar means nothing was settled and the window keeps its values.
    if (!postar([&] { FBaixa->Baixar(operacao(), edicao(), complementar); }))
        return false;
    // Reloaded so QUITADO and the other fields show the stored row. A second Baixar then stops at
    // 'Documento já foi baixado'.
    Abrir(CODIGO);
    TSistemaMensagens::Avisar(QStringLiteral("Baixa realizada com sucesso!"));
    return true;
}

bool TFrmCtaPagarBaixasLogica::Estornar()
{
    // A CODIGO of zero or less means no title is loaded.
    if (CODIGO <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Primeiro você deve localize um documento"));
        return false;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Conta a Pagar\rConfirma estorno do documento?"),
                                      QStringLiteral("Confirmação")))
        return false;
    if (!postar([&] { FBaixa->Estornar(operacao()); }))
        return false;
    // Reloaded before the message, so DOCUMENTO in it is the stored value.
    Abrir(CODIGO);
    TSistemaMensagens::Avisar(QStringLiteral("Documento ") + DOCUMENTO + QStringLiteral(" foi reaberto."));
    return true;
}
