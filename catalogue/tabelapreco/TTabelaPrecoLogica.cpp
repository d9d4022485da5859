#include "catalogue/tabelapreco/TTabelaPrecoLogica.h"

#include <vector>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"

Currency PrecoTabela(const QString& AAjusteTipo, std::optional<Currency> APercentual, Currency ABase,
                     TOperacaoTabela AOperacao)
{
    const bool desconto = AAjusteTipo == u"DESCONTO";
    if (!desconto && AAjusteTipo != u"ACRECIMO")
        return ABase;
    if (ABase <= Currency(0))
        return AOperacao == TOperacaoTabela::Geracao ? Currency(0) : ABase;
    // A forgotten percentage keeps the product's price instead of selling at 0.
    if (!APercentual || *APercentual <= Currency(0))
        return ABase;
    if (!desconto)
        return TUtilitarios::ValorComAcrescimo(ABase, *APercentual);
    const Currency preco = TUtilitarios::ValorComDesconto(ABase, *APercentual);
    return preco < Currency(0) ? Currency(0) : preco;
}

TTabelaPrecoLogica::TTabelaPrecoLogica(Connection& AConexao, EditBuffer& ATabela, EditBuffer& AItens,
                                       ITabelaPrecoJanela& AJanela)
    : FConexao(AConexao), FTabela(ATabela), FItens(AItens), FJanela(AJanela)
{
}

int TTabelaPrecoLogica::CodigoTabela() const
{
    return FTabela.isOpen() || FTabela.isEditing() ? FTabela.field(QStringLiteral("CODIGO")).asInteger() : 0;
}

int TTabelaPrecoLogica::EmpresaTabela() const
{
    return FTabela.isOpen() || FTabela.isEditing() ? FTabela.field(QStringLiteral("EMPRESA")).asInteger() : 0;
}

int TTabelaPrecoLogica::GravarTabela()
{
    if (FTabela.isEditing())
        FTabela.post();
    return CodigoTabela();
}

void TTabelaPrecoLogica::ApagarItens(int ACodigo)
{
    Query apagar(FConexao, QStringLiteral("DELETE FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO"));
    apagar.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    apagar.execute();
    FItens.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    FItens.open();
}

void TTabelaPrecoLogica::CancelarProcesso()
{
    FParar = true;
    FImportando = false;
}

void TTabelaPrecoLogica::ExcluirTudo()
{
    if (FImportando)
        return;
    const int codigo = CodigoTabela();
    if (codigo < 1)
        return;
    if (!FItens.isEmpty()
        && !TSistemaMensagens::Confirmar(QStringLiteral("Há itens na grade. \r\nEste processo irá excluir tudo. Deseja "
                                                        "continuar?"),
                                         QStringLiteral("Confirmação")))
        return;
    ApagarItens(codigo);
}

void TTabelaPrecoLogica::GerarTabela(bool AGrupoSelecionado, bool ASubgrupoSelecionado)
{
    if (FImportando)
        return;
    const int codigo = GravarTabela();
    if (codigo < 1)
        return;
    FParar = false;
    if (!FItens.isEmpty()
        && !TSistemaMensagens::Confirmar(QStringLiteral("Há itens na grade. \r\nEste processo irá excluir tudo e refazer a "
                                                        "grade... Deseja continuar?"),
                                         QStringLiteral("Confirmação")))
        return;
    ApagarItens(codigo);

    const QString tipo = FTabela.field(QStringLiteral("AJUSTE_TIPO")).asString();
    const Field valor = FTabela.field(QStringLiteral("AJUSTE_VALOR"));
    const std::optional<Currency> percentual = valor.isNull() ? std::nullopt : std::optional(valor.asCurrency());
    // "Selecionar" without a code selects nothing (a NULL never equals).
    // The table's own company's products: a reference repeats across companies, each with its
    // own price.
    QString sql = QStringLiteral("SELECT REFERENCIA, DESCRICAO, PRC_VENDA FROM CAD_PRODUTOS WHERE EMPRESA = :EMPRESA AND "
                                 "REFERENCIA > ''");
    if (AGrupoSelecionado)
        sql += QStringLiteral(" AND GRUPO = :GRUPO");
    if (ASubgrupoSelecionado)
        sql += QStringLiteral(" AND SUBGRUPO = :SUBGRUPO");
    sql += QStringLiteral(" ORDER BY REFERENCIA");
    struct Produto
    {
        QString referencia;
        QString descricao;
        Currency preco;
    };
    std::vector<Produto> produtos;
    {
        Query q(FConexao, sql);
        q.param(QStringLiteral("EMPRESA")).setInteger(EmpresaTabela());
        if (AGrupoSelecionado) {
            const Field g = FTabela.field(QStringLiteral("GRUPO"));
            g.isNull() ? q.param(QStringLiteral("GRUPO")).setNull() : q.param(QStringLiteral("GRUPO")).setInteger(g.asInteger());
        }
        if (ASubgrupoSelecionado) {
            const Field s = FTabela.field(QStringLiteral("SUBGRUPO"));
            s.isNull() ? q.param(QStringLiteral("SUBGRUPO")).setNull()
                       : q.param(QStringLiteral("SUBGRUPO")).setInteger(s.asInteger());
        }
        q.open();
        for (; !q.eof(); q.next())
            produtos.push_back({q.field(QStringLiteral("REFERENCIA")).asString(), q.field(QStringLiteral("DESCRICAO")).asString(),
                                q.field(QStringLiteral("PRC_VENDA")).asCurrency()});
    }

    const int total = static_cast<int>(produtos.size());
    FJanela.Progresso(0, total);
    FImportando = true;
    FJanela.Executando(true);
    QString erro;
    try {
        Query inserir(FConexao, QStringLiteral("INSERT INTO TPRECO_REFERENCIAS (CODIGO, REFERENCIA, DESCRICAO, PRC_VENDA,"
                                               " DTPRECOALTERADO) VALUES (:CODIGO, :REFERENCIA, :DESCRICAO, :PRC_VENDA, :AGORA)"));
        int feitos = 0;
        for (const Produto& p : produtos) {
            FJanela.ProcessarMensagens();
            if (FParar)
                break;
            inserir.param(QStringLiteral("CODIGO")).setInteger(codigo);
            inserir.param(QStringLiteral("REFERENCIA")).setString(p.referencia);
            inserir.param(QStringLiteral("DESCRICAO")).setString(p.descricao);
            inserir.param(QStringLiteral("PRC_VENDA")).setCurrency(PrecoTabela(tipo, percentual, p.preco, TOperacaoTabela::Geracao));
            inserir.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
            inserir.execute();
            FJanela.Progresso(++feitos, total);
            FJanela.ProcessarMensagens();
            if (FParar)
                break;
        }
    } catch (const std::exception& e) {
        erro = TClassificacaoErro::Mensagem(e);
    }
    Encerrar(codigo, QStringLiteral("Importação concluida com sucesso"), erro);
}

void TTabelaPrecoLogica::RecalcularPreco()
{
    if (FImportando)
        return;
    const int codigo = CodigoTabela();
    if (codigo < 1)
        return;
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Deseja refazer todos os valores?"), QStringLiteral("Confirmação")))
        return;
    FParar = false;
    const QString tipo = FTabela.field(QStringLiteral("AJUSTE_TIPO")).asString();
    const Field valor = FTabela.field(QStringLiteral("AJUSTE_VALOR"));
    const std::optional<Currency> percentual = valor.isNull() ? std::nullopt : std::optional(valor.asCurrency());
    struct Item
    {
        int id = 0;
        QString referencia;
    };
    std::vector<Item> itens;
    const int empresa = EmpresaTabela();
    {
        Query q(FConexao, QStringLiteral("SELECT ID, REFERENCIA FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO ORDER BY ID"));
        q.param(QStringLiteral("CODIGO")).setInteger(codigo);
        q.open();
        for (; !q.eof(); q.next())
            itens.push_back({q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("REFERENCIA")).asString()});
    }
    const int total = static_cast<int>(itens.size());
    FJanela.Progresso(0, total);
    if (!FItens.isEmpty())
        FItens.setCurrentRow(0);
    FImportando = true;
    FJanela.Executando(true);
    QString erro;
    try {
        Query gravar(FConexao, QStringLiteral("UPDATE TPRECO_REFERENCIAS SET PRC_VENDA = :PRC_VENDA, DTPRECOALTERADO = :AGORA"
                                              " WHERE ID = :ID"));
        int feitos = 0;
        for (const Item& item : itens) {
            FJanela.ProcessarMensagens();
            if (FParar)
                break;
            // 0 when the reference no longer exists.
            const Currency base = TUtilitarios::RetornaReferenciaPrecoVenda(empresa, item.referencia);
            gravar.param(QStringLiteral("PRC_VENDA")).setCurrency(PrecoTabela(tipo, percentual, base, TOperacaoTabela::Recalculo));
            gravar.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
            gravar.param(QStringLiteral("ID")).setInteger(item.id);
            gravar.execute();
            FJanela.ProcessarMensagens();
            if (FParar)
                break;
            FJanela.Progresso(++feitos, total);
        }
    } catch (const std::exception& e) {
        erro = TClassificacaoErro::Mensagem(e);
    }
    Encerrar(codigo, QStringLiteral("Importação concluida com sucesso!"), erro);
}

void TTabelaPrecoLogica::Encerrar(int ACodigo, const QString& AMensagemSucesso, const QString& AErro)
{
    const bool parado = FParar;
    QString erro = AErro;
    FJanela.Progresso(0, 0);
    try {
        FItens.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
        FItens.open();
        if (FTabela.isEditing())
            FTabela.cancel();
        if (FTabela.hasCurrent() && FTabela.field(QStringLiteral("CODIGO")).asInteger() == ACodigo) {
            FTabela.edit();
            FTabela.setValue(QStringLiteral("DATAREVISAO"), Clock::today());
            FTabela.post();
        }
    } catch (const std::exception& e) {
        if (FTabela.isEditing())
            FTabela.cancel();
        if (erro.isEmpty())
            erro = TClassificacaoErro::Mensagem(e);
    }
    FImportando = false;
    FJanela.Executando(false);
    if (!erro.isEmpty())
        TSistemaMensagens::Erro(QStringLiteral("Erro no processo: ") + erro, QStringLiteral("ERRO"));
    else if (parado)
        TSistemaMensagens::Informar(QStringLiteral("Importação cancela pelo usuário"));
    else
        TSistemaMensagens::Sucesso(AMensagemSucesso);
    FParar = false;
    FImportando = false;
}
