/*
 * Implements the single-instalment card settlement and the ContasCartao helpers that the batch
 * logic also uses for its account list and money text. Abrir loads the session company's row into
 * the public fields together with the company and account lists, and the window then edits those
 * fields. Baixar checks the right, runs Validar, posts through FPostagem and reports the net.
 * Estornar checks the right, needs an open row, asks for confirmation and then posts the reversal.
 * FAberto is set by a successful Abrir and cleared after each successful settlement or reversal,
 * so every new action needs a fresh Abrir.
 */
#include "finance/cartao/TFrmBaixarCartaoLogica.h"

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "core/ValorDigitado.h"
#include "core/TfrmUniversal.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"

namespace ContasCartao {

// Builds one display line per account of the company, ordered by CODIGO; a company with no
// accounts gives an empty list.
QList<TItemCartao> Contas(Connection& AConexao, int AEmpresa)
{
    Query q(AConexao, QStringLiteral(
                          "SELECT COALESCE(CODIGO, 1) AS ID,\n"
                          "  'BANCO: ' || COALESCE(CODIGO_BANCO, '') || ' - ' || TRIM(COALESCE(NOME_BANCO, '')) ||\n"
                          "  ' / AGENCIA: ' || TRIM(COALESCE(AGENCIA, '')) || ' / CONTA CORRENTE: ' ||\n"
                          "  TRIM(COALESCE(CTA_CORRENTE, '')) || '-' || COALESCE(CTA_CORRENTE_DIG, '') ||\n"
                          "  ' / CORRENTISTA: ' || TRIM(COALESCE(NOME_CORRENTISTA, '')) AS DADOS\n"
                          "FROM VIEW_CONTA_CORRENTE_DADOS\n"
                          "WHERE EMPRESA = :EMPRESA\n"
                          "ORDER BY CODIGO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    QList<TItemCartao> contas;
    for (q.open(); !q.eof(); q.next())
        contas.append({q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("DADOS")).asString()});
    return contas;
}

// When the company has no row, returns a default item (ID 0, empty text).
TItemCartao Empresa(Connection& AConexao, int AEmpresa)
{
    Query q(AConexao, QStringLiteral("SELECT COALESCE(EMPRESA, 1) AS ID,\n"
                                     "  '(' || EMPRESA || ') ' || TRIM(COALESCE(EMP_NOME, '')) || ' (' ||\n"
                                     "  TRIM(COALESCE(EMP_CIDADE, '')) || ')' AS DADOS\n"
                                     "FROM VIEW_EMPRESA WHERE EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.open();
    if (q.eof())
        return {};
    return {q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("DADOS")).asString()};
}

// Each part falls back to 0 or an empty string when its session object is null.
TOrigemBaixaCartao OrigemDaSessao()
{
    TOrigemBaixaCartao o;
    o.EMPRESA = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    o.ID_USUARIO = SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
    o.NOME_TERMINAL = dmConexao ? dmConexao->NomeTerminal : QString();
    return o;
}

// Only "EXCLUIR" gets the delete refusal text; any other right name gets the alter text.
bool ExigirDireito(const QString& ADireito)
{
    if (TfrmUniversal::TemPermissaoCodigo(kFormulario, ADireito))
        return true;
    TSistemaMensagens::Erro(ADireito == u"EXCLUIR" ? QStringLiteral("Você não tem permissão para excluir registros.")
                                                   : QStringLiteral("Você não tem permissão para alterar registros."));
    return false;
}

// Two decimals with thousands grouping, as used in every amount shown in the messages.
QString Valor(Currency AValor)
{
    return FormatFloat(u"#,##0.00", AValor);
}

} // namespace ContasCartao

// FOrigem is declared before FPostagem, so it copies AOrigem before AOrigem is moved into
// FPostagem; reordering those members would leave FOrigem with a moved-from value.
TFrmBaixarCartaoLogica::TFrmBaixarCartaoLogica(Connection& AConexao, TOrigemBaixaCartao AOrigem)
    : FConexao(AConexao), FOrigem(AOrigem), FPostagem(AConexao, std::move(AOrigem))
{
}

bool TFrmBaixarCartaoLogica::Abrir(int ACodigo)
{
    // Cleared first, so a failed lookup leaves the logic closed even if an earlier row was open;
    // the old field values stay.
    FAberto = false;
    // The lists are refreshed before the row query, so they are reloaded even when Abrir returns
    // false.
    EmpresaDestino = ContasCartao::Empresa(FConexao, FOrigem.EMPRESA);
    Contas = ContasCartao::Contas(FConexao, FOrigem.EMPRESA);
    Query q(FConexao, QStringLiteral("SELECT * FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(FOrigem.EMPRESA);
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    if (q.eof())
        return false;
    // A NULL date becomes an invalid QDate; Validar treats that as a missing payment date, or
    // skips the comparison when it is DATA.
    const auto data = [&q](const char* c) {
        const Field f = q.field(QString::fromLatin1(c));
        return f.isNull() ? QDate() : f.asDateTime().toDateTime().date();
    };
    CODIGO = ACodigo;
    DATA = data("DATA");
    VENCIMENTO = data("VENCIMENTO");
    DATA_PAGTO = data("DATA_PAGTO");
    DOCUMENTO = q.field(QStringLiteral("DOCUMENTO")).asString();
    VALOR = q.field(QStringLiteral("VALOR")).asCurrency();
    QUITADO = q.field(QStringLiteral("QUITADO")).asString();
    DESPESAS_CARTAO_VALOR = q.field(QStringLiteral("DESPESAS_CARTAO_VALOR")).asCurrency();
    VALOR_PAGO = q.field(QStringLiteral("VALOR_PAGO")).asCurrency();
    VALOR_LIQUIDO = q.field(QStringLiteral("VALOR_LIQUIDO")).asCurrency();
    CONTACAIXA = q.field(QStringLiteral("CONTACAIXA")).asInteger();
    PLANO_CONTAS = q.field(QStringLiteral("PLANO_CONTAS")).asString();
    HISTORICO = q.field(QStringLiteral("HISTORICO")).asString();
    FAberto = true;
    return true;
}

// Overwrites any payment date already stored on the row.
void TFrmBaixarCartaoLogica::PrepararBaixa()
{
    DATA_PAGTO = Clock::today();
}

// Overwrites whatever amount was received. Example: VALOR 100.00 with a fee of 3.50 gives
// VALOR_LIQUIDO 96.50 and VALOR_PAGO 96.50.
void TFrmBaixarCartaoLogica::CalcularLiquido()
{
    VALOR_LIQUIDO = VALOR - DESPESAS_CARTAO_VALOR;
    VALOR_PAGO = VALOR_LIQUIDO;
}

// The first failing check shows its message and returns. AFoco is set only for the date, the
// amount received and the account. A payment date equal to DATA passes.
bool TFrmBaixarCartaoLogica::Validar(TCampoBaixaCartao& AFoco)
{
    AFoco = TCampoBaixaCartao::Nenhum;
    if (!FAberto) {
        TSistemaMensagens::Avisar(QStringLiteral("Primeiro você deve localize um documento"));
        return false;
    }
    if (DOCUMENTO.trimmed().isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("Não há documento para baixar"));
        return false;
    }
    if (QUITADO == u"SIM") {
        TSistemaMensagens::Informar(QStringLiteral("Documento já foi baixado"));
        return false;
    }
    if (!DATA_PAGTO.isValid()) {
        TSistemaMensagens::Informar(QStringLiteral("Informe a data de pagamento do Documento"));
        AFoco = TCampoBaixaCartao::DataPagamento;
        return false;
    }
    if (DATA.isValid() && DATA_PAGTO < DATA) {
        TSistemaMensagens::Informar(QStringLiteral("Data de pagamento não pode ser menor que a data do documento"));
        return false;
    }
    if (VALOR_PAGO <= Currency(0)) {
        TSistemaMensagens::Informar(QStringLiteral("Informe o valor pago"));
        AFoco = TCampoBaixaCartao::ValorPago;
        return false;
    }
    if (CONTACAIXA < 1) {
        TSistemaMensagens::Informar(QStringLiteral("Selecione uma conta banco para baixa"));
        AFoco = TCampoBaixaCartao::Conta;
        return false;
    }
    return true;
}

// The right is checked before Validar, so a user without it sees only the refusal and no field
// messages.
bool TFrmBaixarCartaoLogica::Baixar(TCampoBaixaCartao& AFoco)
{
    AFoco = TCampoBaixaCartao::Nenhum;
    if (!ContasCartao::ExigirDireito(QStringLiteral("ALTERAR")) || !Validar(AFoco))
        return false;
    // VALOR itself is not sent; the posting receives the fee and the amount received.
    TBaixaTituloCartao b;
    b.CODIGO = CODIGO;
    b.DATA_PAGTO = DATA_PAGTO;
    b.DESPESAS_CARTAO_VALOR = DESPESAS_CARTAO_VALOR;
    b.VALOR_PAGO = VALOR_PAGO;
    b.CONTACAIXA = CONTACAIXA;
    b.PLANO_CONTAS = PLANO_CONTAS;
    b.HISTORICO = HISTORICO;
    Currency banco;
    // A TConflitoCartao shows its own text as a warning. Any other std::exception gets generic
    // text plus the classified detail, and the row stays open.
    try {
        banco = FPostagem.BaixarTitulo(b);
    } catch (const TConflitoCartao& e) {
        TSistemaMensagens::Avisar(e.mensagem());
        return false;
    } catch (const std::exception& e) {
        TSistemaMensagens::Informar(QStringLiteral("Erro ao baixar documento"), TClassificacaoErro::Mensagem(e));
        return false;
    }
    // The net is recomputed from VALOR and the fee, whatever was typed as received. Example: VALOR
    // 100.00, fee 3.50 and a posting that returns 95.00 show net 96.50 plus "Valor Banco: 95.00";
    // a return of 96.50 omits that line.
    VALOR_LIQUIDO = VALOR - DESPESAS_CARTAO_VALOR;
    // What reached the bank, when the amount received is not the net.
    const QString valorBanco = banco == VALOR_LIQUIDO
                                   ? QString()
                                   : QStringLiteral("\r\n") + QStringLiteral("Valor Banco: ") + ContasCartao::Valor(banco);
    TSistemaMensagens::Avisar(QStringLiteral("Documento ") + DOCUMENTO + QStringLiteral(" baixado com sucesso!") +
                              QStringLiteral("\r\n") + QStringLiteral("Valor Líquido: ") +
                              ContasCartao::Valor(VALOR_LIQUIDO) + valorBanco);
    // The row must be reopened before another settlement; a second Baixar would stop at Validar's
    // first check.
    FAberto = false;
    return true;
}

// Both texts are parsed before either field is written, so a bad amount received also leaves the
// fee unchanged. No message is shown here.
bool TFrmBaixarCartaoLogica::Baixar(const QString& ATarifa, const QString& AValorRecebido, TCampoBaixaCartao& AFoco)
{
    AFoco = TCampoBaixaCartao::Nenhum;
    const std::optional<Currency> tarifa = ValorDigitado::LerDinheiro(ATarifa);
    if (!tarifa) {
        AFoco = TCampoBaixaCartao::Tarifa;
        return false;
    }
    const std::optional<Currency> recebido = ValorDigitado::LerDinheiro(AValorRecebido);
    if (!recebido) {
        AFoco = TCampoBaixaCartao::ValorPago;
        return false;
    }
    DESPESAS_CARTAO_VALOR = *tarifa;
    VALOR_PAGO = *recebido;
    return Baixar(AFoco);
}

// Unlike Baixar, the right is checked before the open row, and the open check is the only
// validation.
bool TFrmBaixarCartaoLogica::Estornar()
{
    if (!ContasCartao::ExigirDireito(QStringLiteral("EXCLUIR")))
        return false;
    if (!FAberto) {
        TSistemaMensagens::Avisar(QStringLiteral("Primeiro você deve localizar um documento"));
        return false;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Baixa Cartão\rConfirma estorno do documento?"),
                                      QStringLiteral("Confirmação")))
        return false;
    try {
        FPostagem.EstornarTitulo(CODIGO);
    } catch (const TConflitoCartao& e) {
        TSistemaMensagens::Avisar(e.mensagem());
        return false;
    } catch (const std::exception& e) {
        TSistemaMensagens::Informar(QStringLiteral("Erro ao estornar documento"), TClassificacaoErro::Mensagem(e));
        return false;
    }
    // The closed-sales text is appended only when the posting reports any.
    TSistemaMensagens::Avisar(QStringLiteral("Documento ") + DOCUMENTO + QStringLiteral(" foi estornado.") +
                              (FPostagem.VendasEncerradas().isEmpty()
                                   ? QString()
                                   : QStringLiteral("\r") + TBaixaCartao::TextoVendasEncerradas(FPostagem.VendasEncerradas())));
    FAberto = false;
    return true;
}
