#include "catalogue/partes/TFrmCadClientesLogica.h"

#include <functional>

#include "core/TDadosEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"

namespace {

const QString kCondicao = QStringLiteral(" WHERE EMPRESA = :EMPRESA AND CODIGO_CLIENTE = :CODIGO_CLIENTE");
// The titles the figures count, as every figure of receivables does: what was received, and what
// is owed on a title of no sale or of a sale in force (TUtilitarios::CondicaoReceberContado).
const QString kTitulosVigentes = QStringLiteral(" AND ") + TUtilitarios::CondicaoReceberContado();

// The currency symbol of the program's pt-BR formats.
const QString kMoeda = QStringLiteral("R$");

QString Dinheiro(Currency AValor)
{
    return kMoeda + u' ' + FormatFloat(u"###,##0.00", AValor);
}

// Runs one step of the history; a failure is logged and does not stop the next.
void Passo(const std::function<void()>& APasso, const char* AContexto)
{
    try {
        APasso();
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QString::fromLatin1(AContexto));
    }
}

} // namespace

TFrmCadClientesLogica::TFrmCadClientesLogica(Connection& AConexao)
    : FConexao(AConexao), FPedido(AConexao), FCtaReceber(AConexao)
{
    FPedido.setQuery(QStringLiteral("SELECT * FROM VIEW_PEDIDOSVENDAS") + kCondicao);
    FPedido.setKeyColumn(QStringLiteral("CODIGO"));
    FCtaReceber.setQuery(QStringLiteral("SELECT * FROM VIEW_FIN_CTARECEBER") + kCondicao);
    FCtaReceber.setKeyColumn(QStringLiteral("CODIGO"));
    FPedido.setMoneyColumns({QStringLiteral("VLR_TOTAL")});
    FCtaReceber.setMoneyColumns({QStringLiteral("VALOR"), QStringLiteral("VALOR_PAGO")});
}

bool TFrmCadClientesLogica::CriarConsumidorFinal(const TDadosEmpresa& AEmpresa)
{
    FCriou = false;
    try {
        Query contagem(FConexao, QStringLiteral("SELECT COUNT(*) AS TOTAL FROM CAD_CLIENTES"));
        contagem.open();
        if (contagem.field(QStringLiteral("TOTAL")).asInteger() >= 1)
            return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao verificar existência de clientes: ") + QString::fromUtf8(e.what()));
        return false;
    }
    try {
        Query q(FConexao, QStringLiteral(
            "INSERT INTO CAD_CLIENTES (TIPO, NOME, NOME_FANTASIA, ATIVO, DATACADASTRO, END_IDCIDADE, END_CIDADE, "
            "END_IDUF, END_UF, BLOQUEADO, CONTRIBUINTE_ICMS, PROTESTO, CREDITO_LIMITE, CREDITO_DISPONIVEL, "
            "CREDITO_UTILIZADO) VALUES ('FISICA', 'CONSUMIDOR FINAL', 'CONSUMIDOR FINAL', 'SIM', :DATA, :IDCIDADE, "
            ":CIDADE, :IDUF, :UF, 'NAO', '9', 'NAO', 0, 0, 0)"));
        q.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(Clock::today()));
        auto inteiroOuNulo = [&q](const char* ANome, int AValor) {
            if (AValor > 0)
                q.param(QString::fromLatin1(ANome)).setInteger(AValor);
            else
                q.param(QString::fromLatin1(ANome)).setNull();
        };
        auto textoOuNulo = [&q](const char* ANome, const QString& AValor) {
            if (AValor.isEmpty())
                q.param(QString::fromLatin1(ANome)).setNull();
            else
                q.param(QString::fromLatin1(ANome)).setString(AValor);
        };
        inteiroOuNulo("IDCIDADE", AEmpresa.END_IDCIDADE);
        textoOuNulo("CIDADE", AEmpresa.END_CIDADE);
        inteiroOuNulo("IDUF", AEmpresa.END_IDUF);
        textoOuNulo("UF", AEmpresa.END_UF);
        q.execute();
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao criar cliente Consumidor Final: ") + QString::fromUtf8(e.what()));
        return false;
    }
    FCriou = true;
    return true;
}

std::optional<TCampoObrigatorio> TFrmCadClientesLogica::CampoFaltando(const QString& ANome, const QString& ATipo,
                                                                      const QString& ADocumento)
{
    if (ANome.trimmed().isEmpty())
        return TCampoObrigatorio {TCampoCliente::Nome, QStringLiteral("O campo NOME é obrigatório!")};
    if (ATipo == QLatin1String("FISICA") && ADocumento.trimmed().isEmpty())
        return TCampoObrigatorio {TCampoCliente::CPF, QStringLiteral("O CPF é obrigatório para Pessoa Física!")};
    if (ATipo == QLatin1String("JURIDICA") && ADocumento.trimmed().isEmpty())
        return TCampoObrigatorio {TCampoCliente::CNPJ, QStringLiteral("O CNPJ é obrigatório para Pessoa Jurídica!")};
    return std::nullopt;
}

void TFrmCadClientesLogica::AtualizarHistorico(int AEmpresa, int ACliente)
{
    FTotais = {};
    for (QueryModel* modelo : {&FPedido, &FCtaReceber})
        Passo(
            [modelo, AEmpresa, ACliente] {
                modelo->close();
                modelo->param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
                modelo->param(QStringLiteral("CODIGO_CLIENTE")).setInteger(ACliente);
                modelo->refresh();
                TUtilitarios::FormataCampo(modelo);
            },
            "AtualizarHistorico");
    auto abrir = [this, AEmpresa, ACliente](Query& AConsulta) {
        AConsulta.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
        AConsulta.param(QStringLiteral("CODIGO_CLIENTE")).setInteger(ACliente);
        AConsulta.open();
    };
    Passo(
        [this, &abrir] {
            // What the customer bought: the sales in force of the company made out to the
            // customer (VIEW_VENDAS_VIGENTES, the rule every figure reads), from the counter, the
            // NF-e wizard or an order alike; the quantity is the items those sales still hold.
            // An order counts once it became such a sale.
            Query soma(FConexao, QStringLiteral(
                "SELECT SUM(T.QTDE) AS QTDE_TOTAL, SUM(T.TOTAL_NF) AS VLR_TOTAL FROM ("
                "SELECT G.TOTAL_NF, (SELECT SUM(I.QUANTIDADE) FROM VIEW_VENDAS_ITENS_VIGENTES I "
                "WHERE I.CODIGO = V.CODIGO) AS QTDE "
                "FROM VENDAS V JOIN VIEW_VENDAS_VIGENTES G ON G.CODIGO = V.CODIGO "
                "WHERE V.EMPRESA = :EMPRESA AND V.ID_CLIENTE = :CODIGO_CLIENTE) T"));
            abrir(soma);
            if (soma.eof())
                return;
            FTotais.Quantidade = soma.field(QStringLiteral("QTDE_TOTAL")).asCurrency();
            FTotais.Vendas = soma.field(QStringLiteral("VLR_TOTAL")).asCurrency();
        },
        "QryPedidoSum");
    Passo(
        [this, &abrir] {
            // The balance is what the customer still owes: the open amount of the open titles
            // (VALOR_SALDO of the view). "A Receber" is what each title accounts for, as the
            // receivables statement counts it (VALOR_A_RECEBER: taken in plus still owed), so a
            // partly received title's rest, owed by its remainder, is counted once, and
            // "A Receber" is "Recebidos" plus the balance. A cancelled instalment or the discount
            // of a settled title is no debt, and a cancelled instalment is nothing to receive.
            // An open title counts only when it is of no sale or of a sale in force
            // (VIEW_CTARECEBER_VIGENTES, by the sale's situation): a denied sale whose refund
            // still waits for a register keeps its instalments open until then, and they are no
            // debt.
            Query soma(FConexao, QStringLiteral("SELECT\nSUM(VALOR_A_RECEBER) AS TOTALRECEBER,\n"
                                                "SUM(VALOR_PAGO) AS TOTALPAGO,\n"
                                                "SUM(VALOR_SALDO) AS SALSOFINAL\n"
                                                "FROM VIEW_FIN_CTARECEBER")
                                     + kCondicao + kTitulosVigentes);
            abrir(soma);
            if (soma.eof())
                return;
            FTotais.Receber = soma.field(QStringLiteral("TOTALRECEBER")).asCurrency();
            FTotais.Pago = soma.field(QStringLiteral("TOTALPAGO")).asCurrency();
            FTotais.Saldo = soma.field(QStringLiteral("SALSOFINAL")).asCurrency();
        },
        "QryCtaReceberSum");
}

TRotulosHistorico TFrmCadClientesLogica::Rotulos(const TTotaisHistorico& ATotais)
{
    return {QStringLiteral("Quantidade Vendida: ") + FormatFloat(u"###,##0", ATotais.Quantidade),
            QStringLiteral("Total Vendas: ") + Dinheiro(ATotais.Vendas),
            QStringLiteral("A Receber: ") + Dinheiro(ATotais.Receber),
            QStringLiteral("Recebidos: ") + Dinheiro(ATotais.Pago),
            QStringLiteral("Saldo a Receber: ") + Dinheiro(ATotais.Saldo)};
}
