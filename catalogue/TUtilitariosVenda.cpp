// The sale-item and stock postings of TUtilitarios (declared in core/TUtilitarios.h): the rows of
// a sale, its stock exits and returns, the customer's last sale and the NFC-e numbering. They live
// here, beside the stock service and the records they call, so that zavo_core does not depend on
// the catalogue.

#include "core/caixa/TOrdemTravas.h"
#include "core/TUtilitarios.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <QRandomGenerator>

#include "catalogue/TItensVendaBanco.h"
#include "catalogue/estoque/SaldoBloqueado.h"
#include "catalogue/estoque/TEstoqueController.h"
#include "catalogue/registros/TIBPT.h"
#include "core/ItemDaVenda.h"
#include "core/TClassificacaoErro.h"
#include "catalogue/produtos/TDadosFiscaisProduto.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TTransicaoVenda.h"
#include "core/TUtilitariosInterno.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/money/RoundHalfEven.h"

namespace {

// The session's company data, or a default-constructed TDadosEmpresa when there is no session, so
// callers read EMPRESA and the flags without a null check.
const TDadosEmpresa& empresaDaSessao()
{
    static const TDadosEmpresa nenhuma;
    return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa() : nenhuma;
}

// The session's user ID, or 0 without a user session; it is written as USUARIO_ID of the returns
// below.
int usuarioDaSessao() { return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0; }

// The product's value into the item's column, NULL kept NULL.
void copiar(Parameter& p, const Field& f)
{
    if (f.isNull()) {
        p.setNull();
        return;
    }
    // The setter follows the field's type: integers keep their width, Numeric and Float go through
    // Currency, and anything else goes as text.
    switch (f.type()) {
    case FieldType::Integer:
        p.setInteger(f.asInteger());
        break;
    case FieldType::Int64:
        p.setInt64(f.asInt64());
        break;
    case FieldType::Numeric:
    case FieldType::Float:
        p.setCurrency(f.asCurrency());
        break;
    default:
        p.setString(f.asString());
        break;
    }
}

// Parses the trimmed text as an integer, giving 0 when it is not one: " 12 " gives 12, while "12A"
// and "" give 0. The sale number becomes a stock movement's ReferenciaID this way.
int inteiroOuZero(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The installed item source, held in a function-local static pointer that is nullptr until
// DefinirItensVendaAberta sets it; the pointer is not owned here.
IItensVendaAberta*& itensInstalados()
{
    static IItensVendaAberta* itens = nullptr;
    return itens;
}

// The pause hook for the NFC-e retries. While it is empty, avancarSequenciaNFCe uses a random
// pause.
std::function<int()>& pausaNumeroNFCe()
{
    static std::function<int()> pausa;
    return pausa;
}

} // namespace

void TUtilitarios::SQLExcluirVenda(int aID)
{
    // A sale ID of 0 is ignored without touching the database.
    if (aID == 0)
        return;
    lancamento(QStringLiteral("SQLExcluirVenda"), [&] {
        auto q = novaConsulta(QStringLiteral("DELETE FROM VENDAS\nWHERE\nCODIGO=:ID"));
        q->param(QStringLiteral("ID")).setInteger(aID);
        q->execute();
    });
}

// Sale, item number and barcode must all match. A barcode that differs from the stored one
// therefore deletes nothing, and nothing is raised.
void TUtilitarios::SQLCancelarItemVenda(int aID, int aItemSeq, const QString& aCodigo, const QString& aDescricao)
{
    Q_UNUSED(aDescricao);
    lancamento(QStringLiteral("SQLCancelarItemVenda"), [&] {
        // The caller reads a NULL barcode as '': compared the same way, the item is found.
        auto q = novaConsulta(QStringLiteral(
            "DELETE FROM VENDAS_ITENS\nWHERE\nCODIGO=:ID\nAND\nCOALESCE(CODIGOBARRA, '')=:CODIGOBARRA\nAND\nITEM=:ITEM"));
        q->param(QStringLiteral("ID")).setInteger(aID);
        q->param(QStringLiteral("CODIGOBARRA")).setString(aCodigo);
        q->param(QStringLiteral("ITEM")).setInteger(aItemSeq);
        q->execute();
    });
}

// Renumbers the sale's items 1..n in their current order, closing the gaps left by deleted items.
// For example, items 1, 3, 4 become 1, 2, 3: items 3 and 4 are updated and item 1 is left alone.
void TUtilitarios::SQLUpdateNumItem(int aIDVenda)
{
    if (aIDVenda <= 0)
        return;
    lancamento(QStringLiteral("SQLUpdateNumItem"), [&] {
        auto itens = novaConsulta(QStringLiteral("SELECT CODIGO, ITEM FROM VENDAS_ITENS\nWHERE\nCODIGO=:ID\nORDER BY ITEM"));
        itens->param(QStringLiteral("ID")).setInteger(aIDVenda);
        itens->open();
        // All numbers are read and the cursor closed before any UPDATE, so no row changes under an
        // open cursor.
        std::vector<int> atuais;
        for (; !itens->eof(); itens->next())
            atuais.push_back(itens->field(QStringLiteral("ITEM")).asInteger());
        itens->close();
        // In ascending order each item moves to a number at or below its own, which is free.
        auto q = novaConsulta(QStringLiteral("UPDATE VENDAS_ITENS SET ITEM=:NOVO\nWHERE\nCODIGO=:ID AND ITEM=:ITEM"));
        for (std::size_t i = 0; i < atuais.size(); ++i) {
            const int novo = static_cast<int>(i) + 1;
            // An item already at its place needs no statement.
            if (atuais[i] == novo)
                continue;
            q->param(QStringLiteral("NOVO")).setInteger(novo);
            q->param(QStringLiteral("ID")).setInteger(aIDVenda);
            q->param(QStringLiteral("ITEM")).setInteger(atuais[i]);
            q->execute();
        }
    });
}

// Sets or clears the sale's customer. A customer ID of 0 or less and an empty document are both
// written as NULL.
void TUtilitarios::SQLUpdateVendaIDCliente(int aIDVenda, int aIDCliente, const QString& aCPF)
{
    if (aIDVenda == 0)
        return;
    lancamento(QStringLiteral("SQLUpdateVendaIDCliente"), [&] {
        auto q = novaConsulta(QStringLiteral(
            "UPDATE VENDAS SET\n ID_CLIENTE = :IDCLIENTE, CLIENTE_CPFCNPJ = :CDOCUMENTO\nWHERE\nCODIGO=:IDVENDA"));
        if (aIDCliente > 0)
            q->param(QStringLiteral("IDCLIENTE")).setInteger(aIDCliente);
        else
            q->param(QStringLiteral("IDCLIENTE")).setNull();
        if (!aCPF.isEmpty())
            q->param(QStringLiteral("CDOCUMENTO")).setString(aCPF);
        else
            q->param(QStringLiteral("CDOCUMENTO")).setNull();
        q->param(QStringLiteral("IDVENDA")).setInteger(aIDVenda);
        // The UPDATE runs inside TOrdemTravas::NomeandoVenda for this sale rather than being
        // executed directly.
        TOrdemTravas::NomeandoVenda(aIDVenda, [&] { q->execute(); });
    });
}

void TUtilitarios::SQLUpdateVendaStatus(int aIDVenda, const QString& aStatus)
{
    if (aIDVenda == 0)
        return;
    lancamento(QStringLiteral("SQLUpdateVendaStatus"), [&] {
        // Checked here because the write below needs dmConexao->DBConexao itself, not a query from
        // novaConsulta.
        if (!dmConexao)
            throw DbError(QStringLiteral("Sem conexão com o banco de dados."));
        // Through the sale's situation (TTransicaoVenda): 'CANCELADO' is the cancellation, with
        // OPERACAO in the same write; any other status names no operation and may only keep the
        // sale in its situation.
        TTransicaoVenda::TEscrita escrita;
        // STATUS is always written. CANCELADO also writes OPERACAO and names the cancellation
        // operation, all in the one Escrever call.
        escrita.Colunas = {{QStringLiteral("STATUS"), aStatus, {}}};
        if (aStatus == u"CANCELADO") {
            escrita.Operacao = TTransicaoVenda::TOperacao::Cancelamento;
            escrita.Colunas.append({QStringLiteral("OPERACAO"), QStringLiteral("CANCELADO"), {}});
        }
        (void)TTransicaoVenda::Escrever(dmConexao->DBConexao, aIDVenda, escrita);
    });
}

void TUtilitarios::SQLUpdatePedidoStatus(int aIDPedido, const QString& aStatus, const QString& aStatusAtual)
{
    if (aIDPedido == 0)
        return;
    lancamento(QStringLiteral("SQLUpdatePedidoStatus"), [&] {
        QString sql = QStringLiteral("UPDATE PEDIDOS SET\n STATUS = :STATUS\nWHERE\nCODIGO=:CODIGO");
        // The same condition guards the parameter below, so STATUS_ATUAL is bound only when its
        // clause is in the statement. With a current status given, an order whose status has since
        // changed matches no row.
        if (!aStatusAtual.isEmpty())
            sql += QStringLiteral(" AND STATUS = :STATUS_ATUAL");
        auto q = novaConsulta(sql);
        q->param(QStringLiteral("STATUS")).setString(aStatus);
        q->param(QStringLiteral("CODIGO")).setInteger(aIDPedido);
        if (!aStatusAtual.isEmpty())
            q->param(QStringLiteral("STATUS_ATUAL")).setString(aStatusAtual);
        q->execute();
    });
}

void TUtilitarios::prcRegistrarUltimaVenda(int lnCliente, const QString& lsOrigem)
{
    lancamento(QStringLiteral("prcRegistrarUltimaVenda"), [&] {
        // Any other origin has no statement: refused as the database would refuse it.
        if (lsOrigem != u"PEDIDO" && lsOrigem != u"NFE")
            throw DbError(QStringLiteral("Origem de venda inválida: '%1' (use 'PEDIDO' ou 'NFE')").arg(lsOrigem));
        // The date of the customer's latest sale in force of the company (VIEW_VENDAS_VIGENTES,
        // the rule every figure reads), whichever path made it: an order counts once it became
        // such a sale; a draft, a sale still open or a cancelled one is no sale.
        std::unique_ptr<Query> q = novaConsulta(QStringLiteral(
            " UPDATE CAD_CLIENTES SET ULTIMAVENDA_DATA=\n (SELECT MAX(V.EMISSAO) FROM VENDAS V\n"
            " WHERE V.EMPRESA=:NEMPRESA AND V.ID_CLIENTE=:NCLIENTE\n"
            " AND EXISTS (SELECT 1 FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = V.CODIGO)),\n"
            " ULTIMAVENDA_ORIGEM=:SORIGEM\n WHERE\n CODIGO=:NCLIENTE"));
        // MAX over no matching sale is NULL in SQL, so a customer with no sale in force of the
        // session's company gets ULTIMAVENDA_DATA NULL. The origin is still written.
        q->param(QStringLiteral("NEMPRESA")).setInteger(empresaDaSessao().EMPRESA);
        q->param(QStringLiteral("NCLIENTE")).setInteger(lnCliente);
        q->param(QStringLiteral("SORIGEM")).setString(lsOrigem.toUpper());
        q->execute();
    });
}

namespace {

// NFCE_SEQUENCIA + aIncremento written and read in one statement, which locks the company row
// until the caller's transaction ends (a lone statement commits at once). Up to 5 attempts with
// a pause between them; a counter that is empty or negative raises at once; aOperacao names the
// failure ("GetNumeroNFCe").
int avancarSequenciaNFCe(int aIDLoja, int aIncremento, const QString& aOperacao)
{
    constexpr int Tentativas = 5;
    int numero = 0;
    // A counter that is empty or negative is a setting to correct: no attempt would succeed.
    QString ajuste;
    // Each pass is one attempt. A returned number, or a counter found empty or negative, leaves
    // the loop. A caught exception pauses and retries, until the fifth failure is reported through
    // TratarErroSQL and raised with the classified message.
    for (int tentativa = 1;; ++tentativa) {
        try {
            auto q = novaConsulta(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = NFCE_SEQUENCIA + :INCREMENTO "
                                                 "WHERE EMPRESA = :EMPRESA AND NFCE_SEQUENCIA >= 0 RETURNING NFCE_SEQUENCIA"));
            q->param(QStringLiteral("INCREMENTO")).setInteger(aIncremento);
            q->param(QStringLiteral("EMPRESA")).setInteger(aIDLoja);
            q->execute();
            // Firebird 3 answers a RETURNING that matched no row with one row of NULL.
            const Field f = q->field(QStringLiteral("NFCE_SEQUENCIA"));
            // NULL here means the WHERE matched no row. Either the company is missing, or its
            // NFCE_SEQUENCIA is NULL or negative, since NULL >= 0 is not true. The SELECT below
            // tells these cases apart.
            if (f.isNull()) {
                auto atual = novaConsulta(
                    QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
                atual->param(QStringLiteral("EMPRESA")).setInteger(aIDLoja);
                atual->open();
                if (atual->eof())
                    throw PlatformError(QStringLiteral("Empresa ID %1 não encontrada na tabela CONFIG_EMPRESAS").arg(aIDLoja));
                const Field sequencia = atual->field(QStringLiteral("NFCE_SEQUENCIA"));
                // The message is only kept here and raised after the loop, so a bad setting is
                // never retried. With -1 in the counter the row is not matched and the message
                // names -1.
                ajuste = sequencia.isNull()
                             ? QStringLiteral("Erro ao obter número NFCe: o Nº da Ultima NFC-e da empresa %1 está vazio")
                                   .arg(aIDLoja)
                             : QStringLiteral("Número NFCe inválido gerado: o Nº da Ultima NFC-e da empresa %1 é %2")
                                   .arg(aIDLoja)
                                   .arg(sequencia.asInteger());
                break;
            }
            // With increment 1 and a counter of 41, the row becomes 42 and 42 is returned.
            numero = f.asInteger();
            break;
        } catch (const std::exception& e) {
            if (tentativa >= Tentativas) {
                const PlatformError falha(QStringLiteral("Erro ao obter número NFCe após %1 tentativas: %2")
                                              .arg(Tentativas)
                                              .arg(TClassificacaoErro::Mensagem(e)));
                TUtilitarios::TratarErroSQL(aOperacao, falha);
                throw falha;
            }
        }
        // Reached only after a caught failure, since both successful exits break. The pause is the
        // installed hook's value, or a random 200 to 699 ms (bounded excludes its upper bound), so
        // retries from several terminals do not repeat in step.
        const auto& pausa = pausaNumeroNFCe();
        const int ms = pausa ? pausa() : static_cast<int>(QRandomGenerator::global()->bounded(200, 700));
        // A hook returning 0 or less retries at once with no sleep.
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    // Reported through TratarErroSQL like an exhausted retry, then raised with the advice to set
    // the last NFC-e number.
    if (!ajuste.isEmpty()) {
        const PlatformError falha(ajuste + QStringLiteral(" (CONFIG_EMPRESAS.NFCE_SEQUENCIA).\r\nInforme em "
                                                          "Configurações da Empresa o número da última NFC-e emitida "
                                                          "(0 se nenhuma foi emitida)."));
        TUtilitarios::TratarErroSQL(aOperacao, falha);
        throw falha;
    }
    return numero;
}

} // namespace

// Advances the counter by one and returns the new value as the next NFC-e number. A counter of 0
// gives 1; a result of 0 or less raises PlatformError instead of being used.
int TUtilitarios::GetNumeroNFCe(int aIDLoja)
{
    const int numero = avancarSequenciaNFCe(aIDLoja, 1, QStringLiteral("GetNumeroNFCe"));
    if (numero <= 0)
        throw PlatformError(QStringLiteral("Número NFCe inválido gerado"));
    return numero;
}

// Increment 0 writes the counter back unchanged. This takes the company row's lock for the
// caller's transaction and returns the last number issued without advancing it.
int TUtilitarios::TravarSequenciaNFCe(int aIDLoja)
{
    return avancarSequenciaNFCe(aIDLoja, 0, QStringLiteral("TravarSequenciaNFCe"));
}

// An empty function removes the hook and brings back the random pause. The hook is process-wide.
void TUtilitarios::DefinirPausaNumeroNFCe(std::function<int()> aPausa) { pausaNumeroNFCe() = std::move(aPausa); }

// The company's in-state NFC-e CFOP when it is above 0, otherwise the terminal's, with a negative
// one read as 0. Company 0 and terminal 7 give 7; both unset give 0.
int TUtilitarios::CFOPPadraoNFCe(const TDadosEmpresa& aEmpresa, const TDadosTerminal& aTerminal)
{
    if (aEmpresa.NFCE_CFOP_DENTRO_ET > 0)
        return aEmpresa.NFCE_CFOP_DENTRO_ET;
    return std::max(aTerminal.NFCE_CFOP, 0);
}

// Inserts one model 65 item row for the sale from the product row aTblProduto, computing price,
// gross, discount, total and the IBPT amounts. It returns false after showing a message when the
// reform settings are missing or when any step throws.
bool TUtilitarios::SQLInserirItemVenda(int aIDEmpresa, int aIDVenda, int aItemSeq, Currency aQtde,
                                       const Query& aTblProduto, bool aBalanca, Currency aValorUnit,
                                       Currency aAliqDesconto, std::optional<Currency> aDescontoAcordado)
{
    Q_UNUSED(aBalanca);
    const QString operacao = QStringLiteral("SQLInserirItemVenda");
    try {
        const TDadosEmpresa& empresa = empresaDaSessao();
        auto campo = [&aTblProduto](const char* nome) { return aTblProduto.field(QString::fromLatin1(nome)); };

        // A price of 0 or less passed falls back to the product's PRC_VENDA. A negative quantity
        // becomes 1, while 0 is kept.
        const Currency preco = aValorUnit > Currency(0) ? aValorUnit : campo("PRC_VENDA").asCurrency();
        const Currency qtde = aQtde < Currency(0) ? Currency(1) : aQtde;
        // The gross is rounded once, here; the discount is a percentage of the exact gross rounded
        // once, and the total their difference: no amount of the item is rounded twice.
        const Currency bruto = ValorBrutoItem(qtde, preco);
        // A discount passed replaces the promotion; each is computed once from the gross.
        Currency desconto;
        const Currency promocao = campo("PROMOCAODESCONTO").asCurrency();
        // The promotion comes first, a typed percentage then overwrites it, and an agreed amount
        // overwrites both. With a 10% promotion and aAliqDesconto 5, the item gets 5% of the
        // gross.
        if (campo("PROMOCAO").asString() == u"SIM" && promocao > Currency(0))
            desconto = ItemDaVenda::Percentual(qtde, preco, promocao);
        if (aAliqDesconto > Currency(0))
            desconto = ItemDaVenda::Percentual(qtde, preco, aAliqDesconto);
        // A discount agreed elsewhere (an order's item) is that amount, 0 included: no promotion
        // over it.
        if (aDescontoAcordado)
            desconto = std::max(aDescontoAcordado->arredondarABNT(2), Currency());
        // The discount never exceeds the gross, so VLR_TOTAL is never negative. A 12.00 agreed
        // discount on a 10.00 gross is cut to 10.00, giving a total of 0.
        desconto = std::min(desconto, bruto);

        // IBPT rates looked up by NCM, EXTIPI and origin, used for the tax-burden columns below.
        Registros::TIBPT ibpt;
        ibpt.GetIBPT(campo("ID_NCM").asString(), campo("EXTIPI").asString(), campo("ID_CST_ORIGEM").asInteger());

        const bool reforma = empresa.GERA_REFORMA_TRIBUTARIA == u"SIM";
        const Field cstIbsCbs = campo("CUSTOM_ID_CST_IBS_CBS");
        // Under the reform, a product without a positive IBS/CBS situation stops the item. The
        // message is shown, logged through TratarErroSQL, and false is returned with no row
        // inserted.
        if (reforma && (cstIbsCbs.isNull() || cstIbsCbs.asInteger() <= 0)) {
            const QString texto = QStringLiteral("Produto \"%1\" sem configuração de IBS/CBS.\r\n"
                                                 "Configure em: Cadastros > Produtos > Aba Reforma Tributária\r\n"
                                                 "A venda não pode prosseguir.")
                                      .arg(campo("DESCRICAO").asString());
            TSistemaMensagens::Informar(texto, QStringLiteral("Configuração Obrigatória"));
            TratarErroSQL(operacao, PlatformError(texto));
            return false;
        }

        auto q = novaConsulta(QStringLiteral(
            "INSERT INTO VENDAS_ITENS (CODIGO, EMPRESA, ITEM, STATUS, ID_PRODUTO, REFERENCIA_PRODUTO, BALANCA, "
            "DESCRICAO, UND, QUANTIDADE, VLR_UNIT, VLR_BRUTO, DESCONTO, VLR_DESCONTO, VLR_TOTAL, NCM, EXTIPI, CEST, "
            "CFOP, SERIE, MODELO, CODIGOBARRA, VLR_CUSTO_PRODUTO, ICMS, IPI, PPIS, PCOFINS, IDCSTCSOSN, IDCSTORIGEM, "
            "IDCSTIPI, IDCSTPIS, IDCSTCOFINS, IN_ALIQ_MUNICIPAL, IN_ALIQ_ESTADUAL, IN_ALIQ_FEDERAL, IN_VL_MUNICIPAL, "
            "IN_VL_ESTADUAL, IN_VL_FEDERAL, ID_CST_IBS_CBS, CST_IBS_CBS, CCLASS_TRIB, ALIQ_IBS_UF, ALIQ_IBS_MUN, "
            "ALIQ_CBS, ALIQ_IS)\n"
            "VALUES(:CODIGO, :EMPRESA, :ITEM, :STATUS, :ID_PRODUTO, :REFERENCIA_PRODUTO, :BALANCA, :DESCRICAO, "
            ":UND, :QUANTIDADE, :VLR_UNIT, :VLR_BRUTO, :DESCONTO, :VLR_DESCONTO, :VLR_TOTAL, :NCM, :EXTIPI, :CEST, "
            ":CFOP, :SERIE, :MODELO, :CODIGOBARRA, :VLR_CUSTO_PRODUTO, :ICMS, :IPI, :PPIS, :PCOFINS, :IDCSTCSOSN, "
            ":IDCSTORIGEM, :IDCSTIPI, :IDCSTPIS, :IDCSTCOFINS, :IN_ALIQ_MUNICIPAL, :IN_ALIQ_ESTADUAL, "
            ":IN_ALIQ_FEDERAL, :IN_VL_MUNICIPAL, :IN_VL_ESTADUAL, :IN_VL_FEDERAL, :ID_CST_IBS_CBS, :CST_IBS_CBS, "
            ":CCLASS_TRIB, :ALIQ_IBS_UF, :ALIQ_IBS_MUN, :ALIQ_CBS, :ALIQ_IS)"));
        // p names a parameter; de copies a product column into one through copiar, so a NULL stays
        // NULL.
        auto p = [&q](const char* nome) -> Parameter& { return q->param(QString::fromLatin1(nome)); };
        auto de = [&](const char* parametro, const char* coluna) { copiar(p(parametro), campo(coluna)); };

        p("CODIGO").setInteger(aIDVenda);
        p("EMPRESA").setInteger(aIDEmpresa);
        p("ITEM").setInteger(aItemSeq);
        p("STATUS").setString(QString());
        de("ID_PRODUTO", "CODIGO");
        de("REFERENCIA_PRODUTO", "REFERENCIA");
        de("BALANCA", "BALANCA");
        de("DESCRICAO", "DESCRICAO");
        de("UND", "UNIDADE");
        p("QUANTIDADE").setCurrency(qtde);
        p("VLR_UNIT").setCurrency(preco);
        p("VLR_BRUTO").setCurrency(bruto);
        // DESCONTO stores the percentage passed, even when the amount came from the promotion or
        // an agreed value. VLR_DESCONTO holds the amount actually applied.
        p("DESCONTO").setCurrency(aAliqDesconto);
        p("VLR_DESCONTO").setCurrency(desconto);
        p("VLR_TOTAL").setCurrency(bruto - desconto);
        de("NCM", "ID_NCM");
        de("EXTIPI", "EXTIPI");
        de("CEST", "ID_CEST");
        // The item's CFOP is the product's in-state CFOP mapped by
        // TDadosFiscaisProduto::CFOPDoItemNFCe. The series comes from the company, and the model
        // is fixed at 65.
        p("CFOP").setInteger(TDadosFiscaisProduto::CFOPDoItemNFCe(campo("CFOP_DENTRO_ESTADO").asInteger()));
        p("SERIE").setString(empresa.NFCE_SERIE);
        p("MODELO").setString(QStringLiteral("65"));
        de("CODIGOBARRA", "CODIGO_BARRA");
        de("VLR_CUSTO_PRODUTO", "PRC_CUSTO");
        de("ICMS", "ALIQ_ICMS");
        de("IPI", "ALIQ_IPI");
        de("PPIS", "ALIQ_PIS");
        de("PCOFINS", "ALIQ_COFINS");
        // The simplified regime's items carry a CSOSN in place of the ICMS CST.
        de("IDCSTCSOSN", empresa.REGIME_TRIB == 1 ? "ID_CSOSN_ICMS" : "ID_CST_ICMS");
        de("IDCSTORIGEM", "ID_CST_ORIGEM");
        de("IDCSTIPI", "ID_CST_IPI");
        de("IDCSTPIS", "ID_CST_PIS");
        de("IDCSTCOFINS", "ID_CST_COFINS");
        p("IN_ALIQ_MUNICIPAL").setCurrency(ibpt.AliquotaMunicipal);
        p("IN_ALIQ_ESTADUAL").setCurrency(ibpt.AliquotaEstadual);
        p("IN_ALIQ_FEDERAL").setCurrency(ibpt.ALiquotaFederal);
        // Each IBPT amount is computed with ItemDaVenda::Percentual from quantity and price, the
        // same way as the discount.
        p("IN_VL_MUNICIPAL").setCurrency(ItemDaVenda::Percentual(qtde, preco, ibpt.AliquotaMunicipal));
        p("IN_VL_ESTADUAL").setCurrency(ItemDaVenda::Percentual(qtde, preco, ibpt.AliquotaEstadual));
        p("IN_VL_FEDERAL").setCurrency(ItemDaVenda::Percentual(qtde, preco, ibpt.ALiquotaFederal));
        if (reforma) {
            // cstIbsCbs was checked positive above, so idCst names a situation whose code and
            // classification are looked up.
            const int idCst = cstIbsCbs.asInteger();
            p("ID_CST_IBS_CBS").setInteger(idCst);
            p("CST_IBS_CBS").setString(GetCSTIBSCBSCampo(idCst, QStringLiteral("CST_CODIGO")));
            p("CCLASS_TRIB").setString(GetCSTIBSCBSCampo(idCst, QStringLiteral("CCLASSTRIB")));
            de("ALIQ_IBS_UF", "CUSTOM_ALIQ_IBS_UF");
            de("ALIQ_IBS_MUN", "CUSTOM_ALIQ_IBS_MUN");
            de("ALIQ_CBS", "CUSTOM_ALIQ_CBS");
            de("ALIQ_IS", "CUSTOM_ALIQ_IS");
        } else {
            // Without the reform the item carries no IBS/CBS situation and zero rates.
            p("ID_CST_IBS_CBS").setNull();
            p("CST_IBS_CBS").setNull();
            p("CCLASS_TRIB").setNull();
            for (const char* aliquota : {"ALIQ_IBS_UF", "ALIQ_IBS_MUN", "ALIQ_CBS", "ALIQ_IS"})
                p(aliquota).setCurrency(Currency());
        }
        q->execute();
        return true;
    } catch (const std::exception& e) {
        // The cashier reads why the item did not enter (a refusal of the database says its own
        // sentence); the caller's transaction undoes the item's stock exit.
        TratarErroSQL(operacao, e);
        TSistemaMensagens::Erro(QStringLiteral("Erro ao adicionar item: ") + TClassificacaoErro::Mensagem(e),
                                QStringLiteral("Erro"));
        return false;
    }
}

// Recomputes an item's discount as the product's promotion plus an extra amount or percentage,
// capped at the gross. It writes DESCONTO, VLR_DESCONTO and VLR_TOTAL through the installed item
// source. It returns false when the product or item is missing or any step throws.
bool TUtilitarios::SQLUpdateDescontoItem(int mIDVenda, int mItem, const QString& mIDProduto, Currency aPercDesc,
                                         std::optional<Currency> aValorDesconto)
{
    IItensVendaAberta* itens = nullptr;
    try {
        // The sale's company's product: another company's sharing the reference has its own
        // promotion (the session's company for a sale not stored yet).
        auto produto = novaConsulta(QStringLiteral(
            "SELECT * FROM CAD_PRODUTOS WHERE REFERENCIA = :REFERENCIA AND EMPRESA = "
            "COALESCE((SELECT V.EMPRESA FROM VENDAS V WHERE V.CODIGO = :VENDA), :EMPRESA)"));
        produto->param(QStringLiteral("REFERENCIA")).setString(mIDProduto);
        produto->param(QStringLiteral("VENDA")).setInteger(mIDVenda);
        produto->param(QStringLiteral("EMPRESA")).setInteger(empresaDaSessao().EMPRESA);
        produto->open();
        // A missing product returns false with no message, unlike a missing item.
        if (produto->isEmpty())
            return false;
        itens = &ItensVendaAberta();
        if (!itens->Localizar(mIDVenda, mItem)) {
            TSistemaMensagens::Erro(QStringLiteral("Item não encontrado na venda"));
            return false;
        }
        // The item's own unit price: an item sold at a price typed at the counter keeps it.
        const Currency qtde = itens->Valor(QStringLiteral("QUANTIDADE"));
        const Currency preco = itens->Valor(QStringLiteral("VLR_UNIT"));
        const Currency bruto = ValorBrutoItem(qtde, preco);
        // A re-discount adds to the promotion, unlike the insertion, where it replaces it.
        Currency promocao;
        const Currency percPromocao = produto->field(QStringLiteral("PROMOCAODESCONTO")).asCurrency();
        if (produto->field(QStringLiteral("PROMOCAO")).asString() == u"SIM" && percPromocao > Currency(0))
            promocao = ItemDaVenda::Percentual(qtde, preco, percPromocao);
        // An amount typed is that amount to the cent; a percentage gives its amount of the gross.
        Currency extra;
        // An amount, when given, wins over the percentage, and a percentage of 0 or less adds
        // nothing. A 10% promotion plus aPercDesc 5 on a 100.00 gross gives 15.00 off and a total
        // of 85.00.
        if (aValorDesconto)
            extra = std::max(aValorDesconto->arredondarABNT(2), Currency());
        else if (aPercDesc > Currency(0))
            extra = ItemDaVenda::Percentual(qtde, preco, aPercDesc);
        const Currency desconto = std::min(promocao + extra, bruto);
        // The order is Editar, then the three values, then Gravar, which the item source requires.
        // A throw in between leaves the edit open, and the catch cancels it.
        itens->Editar();
        itens->DefinirValor(QStringLiteral("DESCONTO"), aPercDesc);
        itens->DefinirValor(QStringLiteral("VLR_DESCONTO"), desconto);
        itens->DefinirValor(QStringLiteral("VLR_TOTAL"), bruto - desconto);
        itens->Gravar();
        return true;
    } catch (const std::exception& e) {
        // Only a started edit is cancelled. A failure of Cancelar itself is logged and does not
        // hide the original error reported below.
        if (itens && itens->EmEdicao()) {
            try {
                itens->Cancelar();
            } catch (...) {
                FailureLog::reportCurrent(QStringLiteral("SQLUpdateDescontoItem: cancelar a edição"));
            }
        }
        TratarErroSQL(QStringLiteral("SQLUpdateDescontoItem"), e);
        return false;
    }
}

// The installed source when there is one, otherwise a static TItensVendaBanco shared by every
// caller for the life of the process.
IItensVendaAberta& TUtilitarios::ItensVendaAberta()
{
    static TItensVendaBanco padrao;
    IItensVendaAberta* instalados = itensInstalados();
    return instalados ? *instalados : padrao;
}

// Not owned: aItens must stay alive while installed, and nullptr goes back to the database
// default.
void TUtilitarios::DefinirItensVendaAberta(IItensVendaAberta* aItens) { itensInstalados() = aItens; }

// Posts one stock exit of the sale through TEstoqueController at location LOJA, with the screen
// name in the document and the note; a failure is shown and returns false. The sale number, parsed
// by inteiroOuZero, becomes the ReferenciaID that saidasPendentes later sums by.
bool TUtilitarios::MovimentarEstoqueVenda(int aProdutoID, Currency aQuantidade, Currency aValorUnitario,
                                          const QString& aNumeroVenda, int aUsuarioID, const QString& aOrigemTela)
{
    try {
        TEstoqueController estoque(ConexaoDoPrograma());
        TMovimentacaoEstoque m;
        m.ProdutoID = aProdutoID;
        m.Quantidade = aQuantidade;
        m.TipoMovimento = TTipoMovimento::tmSaida;
        m.SubtipoMovimento = TSubtipoMovimento::stVenda;
        m.ValorUnitario = aValorUnitario;
        m.Documento = QStringLiteral("VENDA-") + aOrigemTela;
        m.NumeroDocumento = aNumeroVenda;
        m.Observacao = QStringLiteral("Venda realizada via ") + aOrigemTela;
        m.UsuarioID = aUsuarioID;
        m.OrigemMovimento = TOrigemMovimento::omVenda;
        m.ReferenciaID = inteiroOuZero(aNumeroVenda);
        m.LocalEstoque = QStringLiteral("LOJA");
        estoque.MovimentarEstoque(m);
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao movimentar estoque: ") + TClassificacaoErro::Mensagem(e));
        return false;
    }
}

bool TUtilitarios::EstornarEstoque(int aProdutoID, Currency aQuantidade, Currency aValorUnitario,
                                   const QString& aNumeroVenda, int aItemVenda, int aUsuarioID)
{
    try {
        // Unlike the exit above, the controller here gets the company's negative-stock setting and
        // a second flag set to true.
        TEstoqueController estoque(ConexaoDoPrograma(), empresaDaSessao().CONF_ESTOQUENEGATIVO == u"SIM", true);
        TMovimentacaoEstoque m;
        m.ProdutoID = aProdutoID;
        m.Quantidade = aQuantidade;
        m.TipoMovimento = TTipoMovimento::tmEntrada;
        m.SubtipoMovimento = TSubtipoMovimento::stDevolucao;
        m.ValorUnitario = aValorUnitario;
        m.Documento = QStringLiteral("CANCELAMENTO-ITEM");
        // One return per cancelled item: sale 12, item 3 gives NUMERO_DOCUMENTO '12-ITEM-3'. A
        // sale number that is not an integer gives ReferenciaID 0.
        m.NumeroDocumento = aNumeroVenda + QStringLiteral("-ITEM-") + QString::number(aItemVenda);
        m.Observacao = QStringLiteral("Cancelamento do item %1 da venda %2").arg(aItemVenda).arg(aNumeroVenda);
        m.UsuarioID = aUsuarioID;
        m.OrigemMovimento = TOrigemMovimento::omVenda;
        m.ReferenciaID = inteiroOuZero(aNumeroVenda);
        m.LocalEstoque = QStringLiteral("LOJA");
        estoque.MovimentarEstoque(m);
        return true;
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao estornar estoque: ") + TClassificacaoErro::Mensagem(e));
        return false;
    }
}

namespace {

// A product and the amount to bring back to stock, with the unit value used for the movement's
// VALOR_TOTAL.
struct TItemDevolvido
{
    int Produto = 0;
    Currency Quantidade;
    Currency ValorUnitario;
};

// "CANCEL-PDV-12", "CANCEL-NFCE-12" ...: the upper-cased origin and the sale, for the known
// origins (PDV, NFE, NFCE, CUPOM, MANUAL, DEVOLUCAO) and any other alike.
QString documentoCancelamento(const QString& origem, int venda)
{
    // The origin arrives upper-cased from devolverEmTransacao. The 'CANCEL-' prefix is what
    // saidasPendentes matches to count earlier cancellations.
    return QStringLiteral("CANCEL-%1-%2").arg(origem).arg(venda);
}

// Declared ahead because devolverItens calls it before its definition.
void inserirDevolucoes(Connection& c, Transaction& t, int venda, const QString& origem, const QString& observacao,
                       const std::vector<TItemDevolvido>& itens);

// Writes the returns of the sale's items in `t`; false when the sale has no items.
bool devolverItens(Connection& c, Transaction& t, int venda, const QString& origem, const QString& observacao)
{
    std::vector<TItemDevolvido> itens;
    {
        // By product, as every stock posting locks its products: two returns of sales sharing
        // products never wait on each other crosswise.
        Query q(c, QStringLiteral("SELECT ID_PRODUTO, QUANTIDADE, VLR_UNIT FROM VENDAS_ITENS\nWHERE CODIGO = :ID\n"
                                  "ORDER BY ID_PRODUTO, ITEM"));
        q.setTransaction(&t);
        q.param(QStringLiteral("ID")).setInteger(venda);
        q.open();
        for (; !q.eof(); q.next())
            itens.push_back({q.field(QStringLiteral("ID_PRODUTO")).asInteger(),
                             q.field(QStringLiteral("QUANTIDADE")).asCurrency(),
                             q.field(QStringLiteral("VLR_UNIT")).asCurrency()});
    }
    // A sale with no items writes nothing and answers false. Its own transaction is still
    // committed, or the savepoint released.
    if (itens.empty())
        return false;
    inserirDevolucoes(c, t, venda, origem, observacao, itens);
    return true;
}

// What the sale's own movements took out of stock and did not bring back, by product: its exits
// (the counter's item entry, origin 'VENDA') less the returns of its cancelled items and of any
// earlier cancellation of the sale. The unit value is that of the product's last exit.
std::vector<TItemDevolvido> saidasPendentes(Connection& c, Transaction& t, int venda)
{
    // One row per product, with exits added and entries subtracted: a sale that took 3 of a
    // product, then had 1 returned by an item cancellation, gives 2. ULTIMA is the highest ID
    // among that product's exits.
    Query q(c, QStringLiteral(
        "SELECT PRODUTO_CODIGO, "
        " SUM(CASE WHEN TIPO_MOVIMENTO = 'S' THEN QUANTIDADE ELSE -QUANTIDADE END) AS QUANTIDADE, "
        " MAX(CASE WHEN TIPO_MOVIMENTO = 'S' THEN ID END) AS ULTIMA "
        "FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :VENDA AND ("
        " (TIPO_MOVIMENTO = 'S' AND ORIGEM_MOVIMENTO = 'VENDA') OR"
        " (TIPO_MOVIMENTO = 'E' AND (ORIGEM_MOVIMENTO = 'VENDA' OR DOCUMENTO STARTING WITH 'CANCEL-'))) "
        "GROUP BY PRODUTO_CODIGO ORDER BY PRODUTO_CODIGO"));
    q.setTransaction(&t);
    q.param(QStringLiteral("VENDA")).setInteger(venda);
    // Rows are collected and the cursor closed before the per-product lookups run on the same
    // transaction.
    std::vector<std::pair<TItemDevolvido, int>> lidos;
    for (q.open(); !q.eof(); q.next())
        lidos.push_back({{q.field(QStringLiteral("PRODUTO_CODIGO")).asInteger(),
                          q.field(QStringLiteral("QUANTIDADE")).asCurrency(), Currency()},
                         q.field(QStringLiteral("ULTIMA")).asInteger()});
    q.close();
    std::vector<TItemDevolvido> itens;
    Query valor(c, QStringLiteral("SELECT VALOR_UNITARIO FROM MOV_ESTOQUE WHERE ID = :ID"));
    valor.setTransaction(&t);
    for (auto& [item, ultima] : lidos) {
        // A product fully returned (0) or over-returned is skipped, so a second cancellation of
        // the same sale brings nothing more back.
        if (item.Quantidade <= Currency(0))
            continue;
        valor.param(QStringLiteral("ID")).setInteger(ultima);
        valor.open();
        // If the last exit row is not found, the unit value stays 0.
        if (!valor.eof())
            item.ValorUnitario = valor.field(0).asCurrency();
        valor.close();
        itens.push_back(item);
    }
    return itens;
}

// Writes one 'E' DEVOLUCAO row per item, with the balance before and after and CANCELADO set to
// 'SIM'. One prepared statement is reused with new parameters for each item.
void inserirDevolucoes(Connection& c, Transaction& t, int venda, const QString& origem, const QString& observacao,
                       const std::vector<TItemDevolvido>& itens)
{
    Query ins(c, QStringLiteral(
        "INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, "
        "SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, VALOR_TOTAL, DOCUMENTO, NUMERO_DOCUMENTO, OBSERVACAO, "
        "USUARIO_ID, ORIGEM_MOVIMENTO, REFERENCIA_ID, CANCELADO) VALUES (:EMPRESA, :PRODUTO, 'E', 'DEVOLUCAO', "
        ":QUANTIDADE, :SALDO_ANTERIOR, :SALDO_ATUAL, :VALOR_UNITARIO, :VALOR_TOTAL, :DOCUMENTO, :NUMERO_DOCUMENTO, "
        ":OBSERVACAO, :USUARIO_ID, :ORIGEM, :REFERENCIA_ID, 'SIM')"));
    ins.setTransaction(&t);
    const QString documento = documentoCancelamento(origem, venda);
    for (const TItemDevolvido& item : itens) {
        // Nothing left the stock for such an item, and the table's check would refuse its row.
        if (item.Quantidade <= Currency(0))
            continue;
        // When LerSaldoBloqueado gives no balance, the item is skipped and nothing is written for
        // it.
        const auto saldo = LerSaldoBloqueado(c, t, item.Produto);
        if (!saldo)
            continue;
        ins.param(QStringLiteral("EMPRESA")).setInteger(saldo->Empresa);
        ins.param(QStringLiteral("PRODUTO")).setInteger(item.Produto);
        ins.param(QStringLiteral("QUANTIDADE")).setCurrency(item.Quantidade);
        ins.param(QStringLiteral("SALDO_ANTERIOR")).setCurrency(saldo->Saldo);
        // 5 in stock and 2 returned give SALDO_ANTERIOR 5 and SALDO_ATUAL 7; VALOR_TOTAL below is
        // unit value times quantity.
        ins.param(QStringLiteral("SALDO_ATUAL")).setCurrency(saldo->Saldo + item.Quantidade);
        ins.param(QStringLiteral("VALOR_UNITARIO")).setCurrency(item.ValorUnitario);
        ins.param(QStringLiteral("VALOR_TOTAL")).setCurrency(item.ValorUnitario * item.Quantidade);
        ins.param(QStringLiteral("DOCUMENTO")).setString(documento);
        ins.param(QStringLiteral("NUMERO_DOCUMENTO")).setString(QString::number(venda));
        ins.param(QStringLiteral("OBSERVACAO")).setString(observacao);
        ins.param(QStringLiteral("USUARIO_ID")).setInteger(usuarioDaSessao());
        ins.param(QStringLiteral("ORIGEM")).setString(origem);
        ins.param(QStringLiteral("REFERENCIA_ID")).setInteger(venda);
        ins.execute();
        Checkpoint::reach(QStringLiteral("cancelamento.item"));
    }
}

// Runs a statement with no result set in t; used here for the savepoint commands.
void executarEm(Connection& c, Transaction& t, const QString& sql)
{
    Query q(c, sql);
    q.setTransaction(&t);
    q.execute();
}

} // namespace

namespace {

// Runs `passo` in the caller's open transaction (under a savepoint that undoes a partial
// return) or in one of its own; its result, or false with "Erro ao cancelar estoque: " shown.
bool devolverEmTransacao(int aIDVenda, const QString& aOrigemCancelamento, const QString& aMotivoCancelamento,
                         const std::function<bool(Connection&, Transaction&, const QString&, const QString&)>& passo);

} // namespace

// Brings back what the sale's stock movements still have out, as saidasPendentes computes it. It
// answers true on success even when nothing was pending.
bool TUtilitarios::DevolverSaidasVenda(int aIDVenda, const QString& aOrigemCancelamento,
                                       const QString& aMotivoCancelamento)
{
    return devolverEmTransacao(aIDVenda, aOrigemCancelamento, aMotivoCancelamento,
                               [aIDVenda](Connection& c, Transaction& t, const QString& origem, const QString& obs) {
                                   inserirDevolucoes(c, t, aIDVenda, origem, obs, saidasPendentes(c, t, aIDVenda));
                                   return true;
                               });
}

// Brings back every VENDAS_ITENS quantity of the sale whatever was returned before; it answers
// false when the sale has no items.
bool TUtilitarios::CancelarEstoqueVenda(int aIDVenda, const QString& aOrigemCancelamento,
                                        const QString& aMotivoCancelamento)
{
    return devolverEmTransacao(aIDVenda, aOrigemCancelamento, aMotivoCancelamento,
                               [aIDVenda](Connection& c, Transaction& t, const QString& origem, const QString& obs) {
                                   return devolverItens(c, t, aIDVenda, origem, obs);
                               });
}

namespace {

bool devolverEmTransacao(int aIDVenda, const QString& aOrigemCancelamento, const QString& aMotivoCancelamento,
                         const std::function<bool(Connection&, Transaction&, const QString&, const QString&)>& passo)
{
    // The origin goes upper-cased into DOCUMENTO and ORIGEM_MOVIMENTO, while the note keeps it as
    // typed. Without a session, the terminal and user parts of the note are empty.
    const QString origem = aOrigemCancelamento.toUpper();
    const QString terminal = SessaoEmpresa ? SessaoEmpresa->TerminalAtual().NOME : QString();
    const QString usuario = SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString();
    const QString observacao = QStringLiteral("%1 - %2 (ID: %3) - Terminal: %4 - Usuario: %5 - Data: %6")
                                   .arg(aMotivoCancelamento, aOrigemCancelamento)
                                   .arg(aIDVenda)
                                   .arg(terminal, usuario,
                                        FormatDateTime(u"dd/mm/yyyy hh:nn:ss", Clock::now()));
    // All items or none: in the caller's transaction a savepoint undoes a partial return.
    static const QString PontoSalvamento = QStringLiteral("ZAVO_CANCELAR_ESTOQUE");
    Connection* conexao = nullptr;
    Transaction* transacao = nullptr;
    std::unique_ptr<Transaction> propria;
    bool doChamador = false;
    try {
        conexao = &ConexaoDoPrograma();
        // inTransaction decides the mode. Inside the caller's default transaction only a savepoint
        // is set and released, so committing stays with the caller. Otherwise a transaction of its
        // own is started and committed here.
        doChamador = conexao->inTransaction();
        if (doChamador) {
            transacao = &conexao->defaultTransaction();
            executarEm(*conexao, *transacao, QStringLiteral("SAVEPOINT ") + PontoSalvamento);
        } else {
            propria = std::make_unique<Transaction>(*conexao);
            propria->start();
            transacao = propria.get();
        }
        // passo's bool only reports whether there were items; it decides neither commit nor
        // rollback, which depend only on whether something threw.
        const bool temItens = passo(*conexao, *transacao, origem, observacao);
        if (doChamador)
            executarEm(*conexao, *transacao, QStringLiteral("RELEASE SAVEPOINT ") + PontoSalvamento);
        else
            propria->commit();
        return temItens;
    } catch (const std::exception& e) {
        // The undo is either a rollback to the savepoint or a rollback of its own transaction. An
        // error while undoing is swallowed, so the original message is still the one shown and
        // false returned.
        try {
            if (doChamador && transacao && transacao->isActive())
                executarEm(*conexao, *transacao, QStringLiteral("ROLLBACK TO SAVEPOINT ") + PontoSalvamento);
            else if (propria && propria->isActive())
                propria->rollback();
        } catch (const std::exception&) {
            // The caller's transaction is the caller's to end; our own is rolled back by its owner.
        }
        TSistemaMensagens::Informar(QStringLiteral("Erro ao cancelar estoque: ") + TClassificacaoErro::Mensagem(e),
                                    QStringLiteral("Erro"));
        return false;
    }
}

} // namespace
