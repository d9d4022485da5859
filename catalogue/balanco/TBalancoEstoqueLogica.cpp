/*
 * Runs a company's stock count: it finds the open count or the latest closed one, searches
 * products, records counted quantities, and finalises or reverses a count by posting stock
 * movements. FIDBalanco, FBalancoAberto and FStatusBalanco are the shared state. CarregarEstado or
 * ProcurarFechado set them, then AbrirCabecalho reopens the header and item buffers with them and
 * tells the window. Entries and postings run inside a TransactionGuard that first locks the header
 * row (TravarAberto, or the conditional update in AtualizarCabecalho), so terminals working on the
 * same count take turns on that row. The actions that change a count end in CarregarEstado, so the
 * window shows what the database now holds.
 */
#include "catalogue/balanco/TBalancoEstoqueLogica.h"

#include <vector>

#include "catalogue/estoque/TEstoqueController.h"
#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/caixa/TOrdemTravas.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"
#include "platform/money/TDateTime.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// Wait-box title shared by the posting in PostarContagem and the per-item progress in Postar.
const QString kTituloEspera = QStringLiteral("Processo em andamento...");
// Wait-box text shown while movements are posted, both when a basic count is finalised and by
// Postar itself.
const QString kTextoEstoque = QStringLiteral("Atualizando Estoque no casdatro so produtos");

// The product search; "/*where*/" takes the term's condition.
const QString kSqlProduto = QStringLiteral(
    "  SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.CFOP_DENTRO_ESTADO,\r\n"
    "         PRO.CODIGO_BARRA, PRO.ID_NCM, PRO.REFERENCIA,\r\n"
    "         PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE,\r\n"
    "         PRO.LOCAL_ESTOQUE, PRO.GRUPO, PRO.PRC_CUSTO\r\n"
    "  FROM CAD_PRODUTOS PRO\r\n"
    "  LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\r\n"
    "  WHERE (PRO.EMPRESA = :EMP) /*where*/");

// One line per product, built by Postar. atual is the stock copied when the product was first
// counted, novo is the sum of its counted rows, and custo is the first row's cost.
struct ItemPostagem
{
    int produto = 0;
    Currency atual;
    Currency novo;
    Currency custo;
    QString referencia;
    QString descricao;
};

// The loop never runs for an empty string, so "" counts as digits. "789123" gives true and "78a"
// gives false.
bool soDigitos(const QString& texto)
{
    for (const QChar c : texto)
        if (!c.isDigit())
            return false;
    return true;
}

// Closes the wait box opened with MsgEsperar(..., true). PostarContagem calls it once after the
// transaction, whatever the outcome.
void fecharEspera()
{
    TSistemaMensagens::MsgEsperar(QString(), QString(), false);
}

} // namespace

// The header query filters by code, company and status, so it opens empty when the stored status
// differs from FStatusBalanco. QryProduto gets its SQL per search in Pesquisar. The status starts
// as FECHADO until CarregarEstado runs.
TBalancoEstoqueLogica::TBalancoEstoqueLogica(Connection& AConexao, IBalancoJanela& AJanela, int AEmpresa,
                                             int AUsuario, QString ANomeUsuario, QObject* ADono)
    : FConexao(AConexao), FJanela(AJanela), FEmpresa(AEmpresa), FUsuario(AUsuario),
      FNomeUsuario(std::move(ANomeUsuario))
{
    QryBalanco = new EditBuffer(FConexao, ADono);
    QryBalanco->setSql(QStringLiteral("select\n"
                                      "    be.codigo,\n"
                                      "    be.fk_usuario,\n"
                                      "    (select u.nome from cad_usuario u where u.codigo = be.fk_usuario) usuario,\n"
                                      "    be.fk_empresa,\n"
                                      "    be.status,\n"
                                      "    be.tipo,\n"
                                      "    be.data,\n"
                                      "    be.hora,\n"
                                      "    be.data_fecha,\n"
                                      "    be.hora_fecha\n"
                                      "from balanco_estoque be\n"
                                      "where be.codigo=:codigo\n"
                                      "and be.fk_empresa=:empresa\n"
                                      "and be.status = :STATUS"));
    QryItens = new EditBuffer(FConexao, ADono);
    QryItens->setSql(QStringLiteral("SELECT * FROM VIEW_BALANCO_ESTOQUE\nWHERE\nFK_BALANCO = :CODIGO\nORDER BY ID"));
    QryProduto = new EditBuffer(FConexao, ADono);
    FStatusBalanco = QStringLiteral("FECHADO");
}

TBalancoEstoqueLogica::~TBalancoEstoqueLogica()
{
    // All three buffers were created with ADono as parent. When it was null they are deleted here;
    // otherwise their owner destroys them. Only QryBalanco's parent is checked.
    if (!QryBalanco->parent()) {
        delete QryBalanco;
        delete QryItens;
        delete QryProduto;
    }
}

// Blank text counts one unit. Otherwise the text is parsed, refused (nullopt) when it is
// unreadable or below zero, and rounded to three decimals by the ABNT rule. For example "-1" gives
// nullopt and "" gives 1.
std::optional<Currency> TBalancoEstoqueLogica::LerQuantidade(const QString& ATexto)
{
    const QString texto = ATexto.trimmed();
    if (texto.isEmpty())
        return Currency(1);
    const auto valor = Currency::tryFromText(texto);
    // A counted quantity is never negative; 0 is what the shelf holds of a missing product.
    if (!valor || *valor < Currency(0))
        return std::nullopt;
    return valor->arredondarABNT(3);
}

// Only the text after the first '*' is the search term. "3*abc" gives "abc"; text without a star
// is returned trimmed and whole.
QString TBalancoEstoqueLogica::TermoPesquisa(const QString& ATexto)
{
    const QString texto = ATexto.trimmed();
    const qsizetype estrela = texto.indexOf(u'*');
    return (estrela < 0 ? texto : texto.mid(estrela + 1)).trimmed();
}

QString TBalancoEstoqueLogica::TituloUsuario() const
{
    return QStringLiteral("Atenção Usuário: ") + FNomeUsuario;
}

void TBalancoEstoqueLogica::Avisar(const QString& AMensagem, const QString& ATitulo) const
{
    TSistemaMensagens::Informar(AMensagem, ATitulo);
}

// Empty when the header buffer is closed or has no row, for instance when the status did not
// match. PostarContagem compares this with "COMPLETO".
QString TBalancoEstoqueLogica::Tipo() const
{
    return QryBalanco->isOpen() && QryBalanco->hasCurrent() ? QryBalanco->field(QStringLiteral("TIPO")).asString()
                                                           : QString();
}

// An open count wins. With several open, the lowest code is loaded because the rows are ordered by
// CODIGO.
void TBalancoEstoqueLogica::CarregarEstado()
{
    Query q(FConexao, QStringLiteral(" SELECT * FROM BALANCO_ESTOQUE WHERE FK_EMPRESA=:EMPRESA AND STATUS = 'ABERTO'"
                                     " ORDER BY CODIGO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    q.open();
    if (!q.isEmpty()) {
        FBalancoAberto = true;
        FIDBalanco = q.field(QStringLiteral("CODIGO")).asInteger();
        FStatusBalanco = QStringLiteral("ABERTO");
        q.close();
        // The first is shown; the others are named until one is left.
        if (const QList<QPair<int, QDate>> abertos = BalancosAbertos(); abertos.size() > 1)
            Avisar(MsgBalancosAbertos(abertos), TituloUsuario());
    } else {
        // No open count: the latest closed one is loaded, or code 0 when the company has none.
        q.close();
        q.setSql(QStringLiteral(" SELECT * FROM BALANCO_ESTOQUE WHERE FK_EMPRESA=:EMPRESA AND STATUS = 'FECHADO'"
                                " ORDER BY CODIGO"));
        q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        q.open();
        FIDBalanco = 0;
        // The loop keeps the last row, so closed codes 3, 7 and 9 leave FIDBalanco at 9.
        for (; !q.eof(); q.next())
            FIDBalanco = q.field(QStringLiteral("CODIGO")).asInteger();
        FBalancoAberto = false;
        FStatusBalanco = QStringLiteral("FECHADO");
    }
    q.close();
    AbrirCabecalho();
}

// The header is opened with code, company and status, and the items by the count's code alone. The
// window is told only after both are open, so it reads current data.
void TBalancoEstoqueLogica::AbrirCabecalho()
{
    QryBalanco->param(QStringLiteral("codigo")).setInteger(FIDBalanco);
    QryBalanco->param(QStringLiteral("empresa")).setInteger(FEmpresa);
    QryBalanco->param(QStringLiteral("STATUS")).setString(FStatusBalanco);
    QryBalanco->open();
    QryItens->param(QStringLiteral("CODIGO")).setInteger(FIDBalanco);
    QryItens->open();
    FJanela.EstadoCarregado();
}

// A term made only of digits is matched as a prefix of the reference or of a barcode. Any other
// term is matched against the description through CondicaoBuscaTexto, or as a reference prefix.
// Only active products of the company are returned, ordered by description.
void TBalancoEstoqueLogica::Pesquisar(const QString& ATexto)
{
    const QString termo = TermoPesquisa(ATexto);
    const QString condicao =
        soDigitos(termo)
            ? QStringLiteral(" AND (PRO.ATIVO='SIM')  AND ((PRO.REFERENCIA LIKE :TERMO) OR (CB.COD_BARRAS LIKE :TERMO))"
                             " order by PRO.DESCRICAO")
            : QStringLiteral(" AND (PRO.ATIVO='SIM')  AND ((%1) OR (PRO.REFERENCIA LIKE :TERMO)) order by PRO.DESCRICAO")
                  .arg(CondicaoBuscaTexto(QStringLiteral("PRO.DESCRICAO"), QStringLiteral("TERMO")));
    const QString sql = QString(kSqlProduto).replace(QStringLiteral("/*where*/"), condicao);
    // The SQL is replaced only when the condition changed, so repeated searches of the same kind
    // keep the prepared statement.
    if (QryProduto->sql() != sql)
        QryProduto->setSql(sql);
    QryProduto->param(QStringLiteral("EMP")).setInteger(FEmpresa);
    // The trailing % makes every LIKE a prefix match: "789" searches LIKE '789%'.
    QryProduto->param(QStringLiteral("TERMO")).setString(termo + QStringLiteral("%"));
    QryProduto->open();
}

// Returns false without a message when no count is open or the user cancels the quantity.
// Otherwise it adds the quantity to the selected product's row in the open count, creating the row
// on its first count.
bool TBalancoEstoqueLogica::AdicionarEntrada()
{
    if (!FBalancoAberto)
        return false;
    if (FIDBalanco <= 0) {
        Avisar(QStringLiteral("Primeiro você deve preencher os Dados Principais do Balanço."), QStringLiteral("ATENÇÃO"));
        return false;
    }
    if (!QryProduto->isOpen() || !QryProduto->hasCurrent()) {
        Avisar(QStringLiteral("Nenhum produto selecionado!"), QStringLiteral("ATENÇÃO"));
        return false;
    }
    const int produto = QryProduto->field(QStringLiteral("CODIGO")).asInteger();
    const auto quantidade = FJanela.PedirQuantidade();
    if (!quantidade)
        return false;
    // Kept in FQTD so the update and the insert below bind the same value.
    FQTD = *quantidade;
    try {
        TransactionGuard guarda(FConexao);
        Checkpoint::reach(QStringLiteral("balanco.entrada"));
        // The count's header locked and found open in the transaction that writes: an entry
        // waits for a finalisation running on another terminal and is then refused, and two
        // terminals counting one product for the first time write one row between them.
        if (!TravarAberto()) {
            // Nothing was written. The commit only ends the transaction and its lock before
            // CarregarEstado reloads the state that another terminal changed.
            guarda.commit();
            Avisar(QStringLiteral("O balanço %1 já foi finalizado ou excluído em outro terminal: esta contagem não foi "
                                  "gravada.")
                       .arg(FIDBalanco),
                   QStringLiteral("ATENÇÃO"));
            CarregarEstado();
            return false;
        }
        // Relative to the stored value: two terminals counting the same product add up.
        Query somar(FConexao, QStringLiteral("UPDATE BALANCO_ESTOQUE_ITENS SET QTD_NOVO = QTD_NOVO + :QTD"
                                             " WHERE FK_BALANCO = :BALANCO AND FK_PRODUTO = :PRODUTO"));
        somar.param(QStringLiteral("QTD")).setCurrency(FQTD);
        somar.param(QStringLiteral("BALANCO")).setInteger(FIDBalanco);
        somar.param(QStringLiteral("PRODUTO")).setInteger(produto);
        somar.execute();
        // No row was updated, so this product has no row yet in this count. The insert copies its
        // current stock as QTD_ATUAL (0 when null), clamps cost and price to 0 when not positive,
        // and leaves the group null when not positive. Counting 2 and then 3 leaves one row with
        // QTD_NOVO 5.
        if (somar.rowsAffected() == 0) {
            Query inserir(FConexao,
                          QStringLiteral("INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, FK_USUARIO, QTD_ATUAL,"
                                         " QTD_NOVO, VLR_CUSTO, VLR_VENDA, FK_GRUPO)"
                                         " SELECT :BALANCO, P.CODIGO, :USUARIO, COALESCE(P.ESTOQUESALDO, 0), :QTD,"
                                         " CASE WHEN P.PRC_CUSTO > 0 THEN P.PRC_CUSTO ELSE 0 END,"
                                         " CASE WHEN P.PRC_VENDA > 0 THEN P.PRC_VENDA ELSE 0 END,"
                                         " CASE WHEN P.GRUPO > 0 THEN P.GRUPO END"
                                         " FROM CAD_PRODUTOS P WHERE P.CODIGO = :PRODUTO"));
            inserir.param(QStringLiteral("BALANCO")).setInteger(FIDBalanco);
            inserir.param(QStringLiteral("USUARIO")).setInteger(FUsuario);
            inserir.param(QStringLiteral("QTD")).setCurrency(FQTD);
            inserir.param(QStringLiteral("PRODUTO")).setInteger(produto);
            inserir.execute();
        }
        guarda.commit();
    } catch (const std::exception& e) {
        // The guard leaves scope without a commit, and the item list is not refreshed.
        Avisar(QStringLiteral("Erro ao inserir item: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
        return false;
    }
    // Refreshed only after a committed entry, so the grid shows this terminal's and other
    // terminals' sums.
    QryItens->refresh();
    return true;
}

QString TBalancoEstoqueLogica::MsgBalancoEmOutroTerminal()
{
    return QStringLiteral("Outro terminal abriu um balanço desta empresa enquanto este era preparado: ele foi carregado. "
                          "Continue a contagem nele.");
}

// Each count is named by its number and, when DATA was not null, its date in dd/MM/yyyy. A count
// with no date is named by its number alone.
QString TBalancoEstoqueLogica::MsgBalancosAbertos(const QList<QPair<int, QDate>>& ABalancos)
{
    QStringList nomes;
    for (const auto& [codigo, data] : ABalancos)
        nomes.append(data.isValid() ? QStringLiteral("nº %1 de %2").arg(codigo).arg(data.toString(QStringLiteral("dd/MM/yyyy")))
                                    : QStringLiteral("nº %1").arg(codigo));
    return QStringLiteral("Esta empresa tem %1 balanços abertos ao mesmo tempo: %2. Só um balanço pode ficar aberto "
                          "por empresa: finalize (\"F5 | Finalizar\") ou exclua (\"Del | Excluir\") o que está na "
                          "tela; a janela carrega então o seguinte.")
        .arg(ABalancos.size())
        .arg(nomes.join(QStringLiteral(", ")));
}

// With 0 the text says "outro balanço". PostarContagem passes 0 when only the unique key revealed
// the other count, so its code is unknown.
QString TBalancoEstoqueLogica::MsgEstornoComOutroAberto(int ABalanco)
{
    return QStringLiteral("%1 desta empresa está aberto (aberto em outro terminal): só um balanço pode ficar aberto "
                          "por empresa. Finalize-o ou exclua-o antes de estornar este.")
        .arg(ABalanco > 0 ? QStringLiteral("o balanço nº %1").arg(ABalanco) : QStringLiteral("outro balanço"));
}

// Open counts of the company by ascending code. A null DATA becomes an invalid QDate, which
// MsgBalancosAbertos prints without a date.
QList<QPair<int, QDate>> TBalancoEstoqueLogica::BalancosAbertos()
{
    QList<QPair<int, QDate>> r;
    Query q(FConexao, QStringLiteral("SELECT CODIGO, DATA FROM BALANCO_ESTOQUE WHERE FK_EMPRESA = :EMPRESA AND "
                                     "STATUS = 'ABERTO' ORDER BY CODIGO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    for (q.open(); !q.eof(); q.next())
        r.append({q.field(0).asInteger(), q.field(1).isNull() ? QDate() : q.field(1).asDateTime().date()});
    return r;
}

// Refused while a count is loaded as open. A failed lookup of the company name is only logged, and
// the count can still be created. The state is reloaded at the end even when the user cancels the
// data window.
void TBalancoEstoqueLogica::NovoBalanco()
{
    if (FBalancoAberto) {
        Avisar(QStringLiteral("\rJá tem um balanço em andamento ") + FNomeUsuario,
               QStringLiteral("ATENÇÃO - ") + FNomeUsuario);
        return;
    }
    if (!TSistemaMensagens::Confirmar(
            QStringLiteral("Balanço e Ajuste de EstoqueDeseja iniciar um novo balanço para esta empresa?\r"
                           "Essa ação vai atualizar todo o estoque dos produtos."),
            QStringLiteral("Confirmação")))
        return;
    TNovoBalanco dados;
    dados.Empresa = FEmpresa;
    const QDateTime agora = Clock::now();
    dados.Data = agora.date();
    // Milliseconds are dropped, so the stored time has whole seconds.
    dados.Hora = QTime(agora.time().hour(), agora.time().minute(), agora.time().second());
    try {
        // COALESCE matches a view row with a null EMPRESA to company 1.
        Query nome(FConexao, QStringLiteral("SELECT EMP_NOME FROM VIEW_EMPRESA WHERE COALESCE(EMPRESA, 1) = :EMPRESA"));
        nome.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        nome.open();
        dados.NomeEmpresa = nome.field(QStringLiteral("EMP_NOME")).asString();
    } catch (const std::exception&) {
        FailureLog::reportCurrent(QStringLiteral("nome da empresa do balanço"));
    }
    if (FJanela.EditarNovoBalanco(dados)) {
        try {
            // One open count per company: another terminal's, opened while this one typed, is
            // found here, and one opened at the same instant is refused by the database's unique
            // key (UNQ_BALANCO_ABERTO_EMPRESA).
            TransactionGuard guarda(FConexao);
            Query aberto(FConexao, QStringLiteral("SELECT FIRST 1 CODIGO FROM BALANCO_ESTOQUE WHERE FK_EMPRESA = :EMPRESA "
                                                  "AND STATUS = 'ABERTO'"));
            aberto.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
            aberto.open();
            const bool jaAberto = !aberto.isEmpty();
            aberto.close();
            if (!jaAberto) {
                Checkpoint::reach(QStringLiteral("balanco.novo.visto"));
                Query inserir(FConexao, QStringLiteral("INSERT INTO BALANCO_ESTOQUE (FK_USUARIO, FK_EMPRESA, DATA, HORA, STATUS, TIPO)"
                                                       " VALUES (:USUARIO, :EMPRESA, :DATA, :HORA, 'ABERTO', :TIPO)"));
                inserir.param(QStringLiteral("USUARIO")).setInteger(FUsuario);
                inserir.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
                inserir.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(dados.Data));
                inserir.param(QStringLiteral("HORA")).setTime(TDateTime::fromTime(dados.Hora));
                inserir.param(QStringLiteral("TIPO")).setString(dados.Tipo);
                inserir.execute();
                Checkpoint::reach(QStringLiteral("balanco.novo"));
                // Committed only in this branch. When another open count was found, nothing was
                // written and the guard leaves scope without a commit.
                guarda.commit();
            } else {
                Avisar(MsgBalancoEmOutroTerminal(), QStringLiteral("ATENÇÃO - ") + FNomeUsuario);
            }
        } catch (const DbError& e) {
            // A unique-key failure means another terminal's count won the race, so the user gets
            // the same message as when it was found open.
            if (e.isUniqueKeyViolation())
                Avisar(MsgBalancoEmOutroTerminal(), QStringLiteral("ATENÇÃO - ") + FNomeUsuario);
            else
                Avisar(QStringLiteral("Erro no banco de dados: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
        } catch (const std::exception& e) {
            Avisar(QStringLiteral("Erro no banco de dados: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
        }
    }
    CarregarEstado();
}

// Adds a row with QTD_NOVO 0 for every active product of the company that has no row in this
// count, so finalising a COMPLETO count brings uncounted stock to zero. It runs in the caller's
// transaction. Progress jumps from 0/1 to 1/1 because it is a single statement.
void TBalancoEstoqueLogica::InserirItensNaoContados()
{
    MessagePresenter::current().setWaitProgress(0, 1);
    Query inserir(FConexao,
                  QStringLiteral("INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, FK_USUARIO, QTD_ATUAL,"
                                 " QTD_NOVO, VLR_CUSTO, VLR_VENDA, FK_GRUPO)"
                                 " SELECT :BALANCO, P.CODIGO, :USUARIO, COALESCE(P.ESTOQUESALDO, 0), 0,"
                                 " CASE WHEN P.PRC_CUSTO > 0 THEN P.PRC_CUSTO ELSE 0 END,"
                                 " CASE WHEN P.PRC_VENDA > 0 THEN P.PRC_VENDA ELSE 0 END,"
                                 " CASE WHEN P.GRUPO > 0 THEN P.GRUPO END"
                                 " FROM CAD_PRODUTOS P WHERE P.EMPRESA = :EMPRESA AND P.ATIVO = 'SIM'"
                                 " AND NOT EXISTS (SELECT 1 FROM BALANCO_ESTOQUE_ITENS I"
                                 " WHERE I.FK_BALANCO = :BALANCO AND I.FK_PRODUTO = P.CODIGO)"));
    inserir.param(QStringLiteral("BALANCO")).setInteger(FIDBalanco);
    inserir.param(QStringLiteral("USUARIO")).setInteger(FUsuario);
    inserir.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    inserir.execute();
    MessagePresenter::current().setWaitProgress(1, 1);
    Checkpoint::reach(QStringLiteral("balanco.zerados"));
}

// Reads one summed line per product and moves only the differences through TEstoqueController. It
// returns false with a notice when the count has no rows, and true after the loop. Errors from the
// movements propagate to PostarContagem.
bool TBalancoEstoqueLogica::Postar(const QString& AAcao, const QString& ADescricao)
{
    TEstoqueController estoque(FConexao);
    std::vector<ItemPostagem> itens;
    {
        // One line per product: two first entries made at the same instant still post once.
        Query q(FConexao,
                QStringLiteral("SELECT BI.FK_PRODUTO, SUM(BI.QTD_NOVO) AS QTD_NOVO,"
                               " (SELECT FIRST 1 X.QTD_ATUAL FROM BALANCO_ESTOQUE_ITENS X"
                               "  WHERE X.FK_BALANCO = BI.FK_BALANCO AND X.FK_PRODUTO = BI.FK_PRODUTO ORDER BY X.ID) AS QTD_ATUAL,"
                               " (SELECT FIRST 1 X.VLR_CUSTO FROM BALANCO_ESTOQUE_ITENS X"
                               "  WHERE X.FK_BALANCO = BI.FK_BALANCO AND X.FK_PRODUTO = BI.FK_PRODUTO ORDER BY X.ID) AS VLR_CUSTO,"
                               " P.REFERENCIA, P.DESCRICAO"
                               " FROM BALANCO_ESTOQUE_ITENS BI"
                               " INNER JOIN CAD_PRODUTOS P ON P.CODIGO = BI.FK_PRODUTO"
                               " WHERE BI.FK_BALANCO = :ID_BALANCO"
                               " GROUP BY BI.FK_BALANCO, BI.FK_PRODUTO, P.REFERENCIA, P.DESCRICAO"
                               " ORDER BY P.DESCRICAO"));
        q.param(QStringLiteral("ID_BALANCO")).setInteger(FIDBalanco);
        q.open();
        for (; !q.eof(); q.next())
            itens.push_back({q.field(QStringLiteral("FK_PRODUTO")).asInteger(),
                             q.field(QStringLiteral("QTD_ATUAL")).asCurrency(),
                             q.field(QStringLiteral("QTD_NOVO")).asCurrency(),
                             q.field(QStringLiteral("VLR_CUSTO")).asCurrency(),
                             q.field(QStringLiteral("REFERENCIA")).asString(),
                             q.field(QStringLiteral("DESCRICAO")).asString()});
    }
    // Returning false here makes PostarContagem skip the header update and the commit.
    if (itens.empty()) {
        Avisar(QStringLiteral("Nenhum item encontrado no balanço!"), QStringLiteral("ATENÇÃO"));
        return false;
    }
    // Every product locked first, by ascending code (the one order of locks), then posted in the
    // order of their descriptions.
    QList<int> produtos;
    for (const ItemPostagem& i : itens)
        produtos.append(i.produto);
    TOrdemTravas::TravarProdutos(FConexao, nullptr, produtos);
    const QString acao = AAcao.toUpper();
    // With count 12, FECHAMENTO gives "BALANCO-FECHA-12", ESTORNO gives "BALANCO-ESTORNO-12", and
    // any other action X gives "BALANCO-X-12".
    const QString documento = acao == u"FECHAMENTO" ? QStringLiteral("BALANCO-FECHA-%1").arg(FIDBalanco)
                              : acao == u"ESTORNO"  ? QStringLiteral("BALANCO-ESTORNO-%1").arg(FIDBalanco)
                                                    : QStringLiteral("BALANCO-%1-%2").arg(acao).arg(FIDBalanco);
    TSistemaMensagens::MsgEsperar(kTituloEspera, kTextoEstoque, true);
    const int total = static_cast<int>(itens.size());
    int feitos = 0;
    for (const ItemPostagem& item : itens) {
        MessagePresenter::current().setWaitProgress(feitos, total);
        // A product counted equal to its stored stock posts nothing but still advances the
        // progress.
        if (item.atual != item.novo) {
            TMovimentacaoEstoque m;
            m.ProdutoID = item.produto;
            m.SubtipoMovimento = TSubtipoMovimento::stInventario;
            m.OrigemMovimento = TOrigemMovimento::omInventario;
            m.ValorUnitario = item.custo;
            m.Documento = documento;
            m.NumeroDocumento = QString::number(FIDBalanco);
            m.UsuarioID = FUsuario;
            m.ReferenciaID = FIDBalanco;
            const QString data = Clock::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            // Finalising moves the difference between what was counted and the stock when the
            // product was first counted (what the shop sold or received since stays in the
            // stock); the reversal takes that same difference back.
            const bool sobra = item.novo > item.atual;
            const bool estorno = acao == u"ESTORNO";
            // When the count is above the stock, finalising is an entry and reversal a withdrawal,
            // and the reverse otherwise. With atual 10 and novo 7, finalising withdraws 3 and
            // reversing enters 3. With atual 4 and novo 9, finalising enters 5.
            m.TipoMovimento = sobra != estorno ? TTipoMovimento::tmEntrada : TTipoMovimento::tmSaida;
            // Always the positive difference; the direction is carried by TipoMovimento.
            m.Quantidade = sobra ? item.novo - item.atual : item.atual - item.novo;
            if (estorno) {
                // In the reversal text, "Qtd Atual" shows the counted value, "Qtd Anterior" the
                // stock copied at the first count, and the difference is atual - novo.
                m.Observacao = QStringLiteral("%1 - Produto: %2 (%3) - Qtd Atual: %4 - Qtd Anterior: %5 - Diferença "
                                              "Estornada: %6 - Usuario: %7 - Data: %8")
                                   .arg(ADescricao, item.descricao, item.referencia, item.novo.toText(4, false),
                                        item.atual.toText(4, false), (item.atual - item.novo).toText(4, false),
                                        FNomeUsuario, data);
            } else {
                m.Observacao = QStringLiteral("%1 - Produto: %2 (%3) - Qtd Anterior: %4 - Qtd Nova: %5 - Diferença: %6 "
                                              "- Usuario: %7 - Data: %8")
                                   .arg(ADescricao, item.descricao, item.referencia, item.atual.toText(4, false),
                                        item.novo.toText(4, false), (item.novo - item.atual).toText(4, false),
                                        FNomeUsuario, data);
            }
            estoque.MovimentarEstoque(m);
            Checkpoint::reach(QStringLiteral("balanco.movimento"));
        }
        ++feitos;
    }
    MessagePresenter::current().setWaitProgress(total, total);
    return true;
}

// WITH LOCK holds the header row until the caller's transaction ends, so it must be called inside
// one. It returns false when the row no longer exists for this company or its status is not
// ABERTO.
bool TBalancoEstoqueLogica::TravarAberto()
{
    Query q(FConexao, QStringLiteral("SELECT STATUS FROM BALANCO_ESTOQUE WHERE CODIGO = :CODIGO AND FK_EMPRESA = :EMPRESA"
                                     " WITH LOCK"));
    q.param(QStringLiteral("CODIGO")).setInteger(FIDBalanco);
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    q.open();
    return !q.isEmpty() && q.field(QStringLiteral("STATUS")).asString() == u"ABERTO";
}

void TBalancoEstoqueLogica::AtualizarCabecalho(bool AFechar)
{
    // Written first and only from the expected status: a second terminal posting the same count
    // at the same time waits for this row and then fails, so the stock never moves twice.
    Query q(FConexao, AFechar ? QStringLiteral("UPDATE BALANCO_ESTOQUE SET STATUS = 'FECHADO', DATA_FECHA = :DATA,"
                                               " HORA_FECHA = :HORA WHERE CODIGO = :CODIGO AND STATUS = 'ABERTO'")
                              : QStringLiteral("UPDATE BALANCO_ESTOQUE SET STATUS = 'ABERTO', DATA_FECHA = NULL,"
                                               " HORA_FECHA = NULL WHERE CODIGO = :CODIGO AND STATUS = 'FECHADO'"));
    // Closing date and time are bound only when closing; reopening sets them to NULL in the SQL.
    if (AFechar) {
        const QDateTime agora = Clock::now();
        q.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(agora.date()));
        q.param(QStringLiteral("HORA")).setTime(TDateTime::fromTime(agora.time()));
    }
    q.param(QStringLiteral("CODIGO")).setInteger(FIDBalanco);
    q.execute();
    // No row matched the expected status. The exception reaches PostarContagem before its commit,
    // so the movements already made in the transaction are not committed.
    if (q.rowsAffected() == 0)
        throw PlatformError(QStringLiteral("o balanço %1 já foi %2 em outro terminal.")
                                .arg(FIDBalanco)
                                .arg(AFechar ? QStringLiteral("finalizado ou excluído") : QStringLiteral("estornado")));
    Checkpoint::reach(QStringLiteral("balanco.cabecalho"));
}

// Refused when no count is loaded as open, then asks for confirmation before posting.
void TBalancoEstoqueLogica::Finalizar()
{
    if (!FBalancoAberto) {
        Avisar(QStringLiteral("\rNão existe balanço em aberto para finalizar! "), TituloUsuario());
        return;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Balanço e Ajuste de Estoque\rEste Balanço sera finalizado.\r"
                                                     "Essa ação vai atualizar todo os estoque dos produtos."),
                                      QStringLiteral("Confirmação")))
        return;
    FinalizarConfirmado();
}

// Only a closed count with a code above 0 can be reversed. Code 0 means the company has no count,
// so nothing is asked.
void TBalancoEstoqueLogica::Estornar()
{
    if (FBalancoAberto) {
        Avisar(QStringLiteral("\rSó e possilvel Estornar Balanço FECHADO! "), TituloUsuario());
        return;
    }
    if (FIDBalanco <= 0)
        return;
    if (!TSistemaMensagens::Confirmar(
            QStringLiteral("Balanço e Ajuste de Estoque\rEste Balanço sera ABERTO.\rEssa ação vai atualizar todo os "
                           "estoque dos produtos.\rAtenção seu Estoque ira volta para o antes do Balanço.\rTem "
                           "Absoluta ceteza que vai fazer isso?."),
            QStringLiteral("Confirmação")))
        return;
    EstornarConfirmado();
}

// Posts without the checks and confirmation done by Finalizar.
bool TBalancoEstoqueLogica::FinalizarConfirmado()
{
    return PostarContagem(true);
}

// Posts without the checks and confirmation done by Estornar.
bool TBalancoEstoqueLogica::EstornarConfirmado()
{
    return PostarContagem(false);
}

// One transaction for the header's new status, the zero items and the movements. A failure
// before the commit is told with the posting's message and then the operation's; a failed
// commit with the database's or the unexpected one.
bool TBalancoEstoqueLogica::PostarContagem(bool AFechar)
{
    // Cleared, and the window released, only after the messages below, so the window stays busy
    // while they are shown.
    FProcessando = true;
    FJanela.Ocupado(true);
    // Read from the header buffer before the transaction. Only finalising a COMPLETO count adds
    // the uncounted products.
    const bool completo = AFechar && Tipo() == u"COMPLETO";
    // Set just before the commit, so a caught exception with confirmando true came from the commit
    // itself.
    bool confirmando = false;
    bool postou = false;
    QString erro;
    bool erroBanco = false;
    try {
        // The wait box answers the window's events: shown before the transaction opens, so no
        // other tab's work joins it.
        if (completo)
            TSistemaMensagens::MsgEsperar(kTituloEspera, QStringLiteral("Conferindo Produtos não contabilizados"), true);
        else if (AFechar)
            TSistemaMensagens::MsgEsperar(kTituloEspera, kTextoEstoque, true);
        TransactionGuard guarda(FConexao);
        // Finalising locks the open header before it reads anything and closes it after its
        // last row: the entries of other terminals wait for it, then find it closed.
        if (AFechar) {
            if (!TravarAberto())
                throw PlatformError(QStringLiteral("o balanço %1 já foi finalizado ou excluído em outro terminal.")
                                        .arg(FIDBalanco));
        } else {
            // Reopened only while no other count of the company is open (another terminal's F2;
            // one not committed yet meets the unique key below).
            // This count itself found open was reversed by another terminal: AtualizarCabecalho
            // says so.
            QList<QPair<int, QDate>> abertos = BalancosAbertos();
            // The count being reversed is dropped from the list, so only another company count
            // that is open blocks the reopen.
            abertos.removeIf([this](const QPair<int, QDate>& b) { return b.first == FIDBalanco; });
            if (!abertos.isEmpty())
                throw PlatformError(MsgEstornoComOutroAberto(abertos.first().first));
            AtualizarCabecalho(false);
        }
        if (completo)
            InserirItensNaoContados();
        if (AFechar)
            postou = Postar(QStringLiteral("FECHAMENTO"), completo ? QStringLiteral("Fechamento de Balanço Completo")
                                                                   : QStringLiteral("Fechamento de Balanço Básico"));
        else
            postou = Postar(QStringLiteral("ESTORNO"), QStringLiteral("Estorno de Balanço de Estoque"));
        if (postou && AFechar)
            AtualizarCabecalho(true);
        // When Postar found no items, postou is false, nothing is committed, and the guard leaves
        // scope.
        if (postou) {
            confirmando = true;
            guarda.commit();
        }
    } catch (const std::exception& e) {
        erro = TClassificacaoErro::Mensagem(e);
        // Decided by the exception's dynamic type; it picks the "banco de dados" prefix for a
        // failed commit.
        erroBanco = dynamic_cast<const DbError*>(&e) != nullptr;
        // The reopened header met another terminal's count in UNQ_BALANCO_ABERTO_EMPRESA.
        if (const auto* banco = dynamic_cast<const DbError*>(&e); banco && !AFechar && banco->isUniqueKeyViolation()) {
            erro = MsgEstornoComOutroAberto(0);
            erroBanco = false;
        }
        postou = false;
    }
    fecharEspera();
    // Failure before the commit: the movement or header error, reported under the stock-update
    // title.
    if (!erro.isEmpty() && !confirmando)
        Avisar(QStringLiteral("Erro ao atualizar estoque do balanço: %1").arg(erro), QStringLiteral("ERRO"));
    if (!erro.isEmpty() && confirmando)
        Avisar((erroBanco ? QStringLiteral("Erro no banco de dados: ") : QStringLiteral("Erro inesperado: ")) + erro,
               QStringLiteral("ERRO"));
    // A failure not told above (an error was, once).
    else if (!postou && erro.isEmpty())
        Avisar(AFechar ? QStringLiteral("Erro ao atualizar estoque. Operação cancelada.")
                       : QStringLiteral("Erro ao estornar estoque. Operação cancelada."),
               QStringLiteral("ERRO"));
    FProcessando = false;
    FJanela.Ocupado(false);
    // Reloaded whatever happened, so a refused or failed posting shows the count as the database
    // now holds it.
    CarregarEstado();
    return postou;
}

// Only a loaded open count can be deleted. The DELETE also requires ABERTO, so a count finalised
// meanwhile by another terminal is left untouched, and no row being deleted is not reported. The
// state is reloaded even when the user declines.
void TBalancoEstoqueLogica::Excluir()
{
    if (FIDBalanco <= 0)
        return;
    if (!FBalancoAberto) {
        Avisar(QStringLiteral("\rNão pode excluir balanço já finalizado"), TituloUsuario());
        return;
    }
    if (TSistemaMensagens::Confirmar(QStringLiteral("Balanço e Ajuste de Estoque\rEste Balanço sera EXCLUIDO.\r"
                                                    "Essa ação vai excluir todo os dados neste balanço."),
                                     QStringLiteral("Confirmação"))) {
        try {
            Query apagar(FConexao, QStringLiteral("DELETE FROM BALANCO_ESTOQUE WHERE CODIGO = :CODIGO AND STATUS = 'ABERTO'"));
            apagar.param(QStringLiteral("CODIGO")).setInteger(FIDBalanco);
            apagar.execute();
        } catch (const std::exception& e) {
            Avisar(QStringLiteral("Erro no banco de dados: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
        }
    }
    CarregarEstado();
}

// Refused while a count is open so it stays on screen. The chosen code is loaded as FECHADO
// without another query, and AbrirCabecalho opens its header and items.
void TBalancoEstoqueLogica::ProcurarFechado()
{
    if (FBalancoAberto) {
        Avisar(QStringLiteral("\rJá tem um balanço em andamento ") + FNomeUsuario,
               QStringLiteral("ATENÇÃO - ") + FNomeUsuario);
        return;
    }
    const auto codigo = FJanela.EscolherBalancoFechado(FConexao, FEmpresa);
    if (!codigo)
        return;
    FIDBalanco = *codigo;
    FStatusBalanco = QStringLiteral("FECHADO");
    FBalancoAberto = false;
    AbrirCabecalho();
}
