/*
 * Holds the fixed list of functionality codes, built once on first use, and the two ways it is
 * used: looking up one entry by code and seeding the FORMULARIO table. RegistrarFormularios walks
 * the list in order inside one transaction, asks the table about each code before inserting it,
 * and commits only after the whole list.
 */
#include "core/TFormulariosSistema.h"

#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

const std::vector<TFormularioSistema>& FormulariosSistema()
{
    // Built by an immediately invoked lambda on the first call. A function-local static is
    // initialised once even when threads race, and the references and pointers handed out stay
    // valid for the program's life.
    static const std::vector<TFormularioSistema> lista = [] {
        const QString vendas = QStringLiteral("Vendas");
        const QString fiscal = QStringLiteral("Fiscal");
        const QString cadastros = QStringLiteral("Cadastros");
        const QString estoque = QStringLiteral("Estoque");
        const QString financeiro = QStringLiteral("Financeiro");
        const QString sistema = QStringLiteral("Sistema");
        // ordem restarts in each category, in steps of ten; the Sistema entries start at 30.
        return std::vector<TFormularioSistema>{
            {QStringLiteral("FrmPDV"), QStringLiteral("PDV"), vendas, 10},
            {QStringLiteral("FrmDescontoVenda"), QStringLiteral("Desconto no PDV"), vendas, 15},
            {QStringLiteral("FrmPedidoVendas"), QStringLiteral("Pedido de Vendas"), vendas, 20},
            {QStringLiteral("FrmCadTabelaPreco"), QStringLiteral("Tabela de Preços"), vendas, 30},
            {QStringLiteral("fcFinCaixa"), QStringLiteral("Caixa do PDV (abertura, fechamento, sangria e suprimento)"), vendas, 40},

            {QStringLiteral("FrmNotaFiscal"), QStringLiteral("Emissão de NF-e"), fiscal, 10},
            {QStringLiteral("FrmManutencaoNFCe"), QStringLiteral("Manutenção NFC-e"), fiscal, 20},
            {QStringLiteral("FrmNfeEntrada"), QStringLiteral("Entrada de XML"), fiscal, 30},
            {QStringLiteral("FrmcClassTrib"), QStringLiteral("IBS e CBS"), fiscal, 40},
            {QStringLiteral("FrmReformaTributariaNCM"), QStringLiteral("IBS e CBS por NCM"), fiscal, 50},

            {QStringLiteral("FrmCadClientes"), QStringLiteral("Clientes"), cadastros, 10},
            {QStringLiteral("FrmCadFornecedor"), QStringLiteral("Fornecedores"), cadastros, 20},
            {QStringLiteral("FrmCadColaborador"), QStringLiteral("Colaboradores"), cadastros, 30},
            {QStringLiteral("FrmCadTransportadora"), QStringLiteral("Transportadoras"), cadastros, 40},
            {QStringLiteral("frmCadBancos"), QStringLiteral("Bancos"), cadastros, 50},
            {QStringLiteral("FrmCadFormaPagto"), QStringLiteral("Formas de Pagamento"), cadastros, 60},
            {QStringLiteral("FrmCadContaCorrente"), QStringLiteral("Contas Correntes"), cadastros, 70},
            {QStringLiteral("FrmCadPlanoContas"), QStringLiteral("Plano de Contas"), cadastros, 80},

            {QStringLiteral("FrmCadProdutos"), QStringLiteral("Produtos"), estoque, 10},
            {QStringLiteral("FrmCadGrupos"), QStringLiteral("Grupos"), estoque, 20},
            {QStringLiteral("FrmCadSubGrupo"), QStringLiteral("Sub-Grupos"), estoque, 30},
            {QStringLiteral("FrmCadTabelaNCM"), QStringLiteral("NCM | CST"), estoque, 40},
            {QStringLiteral("FrmAtualizarIBPT"), QStringLiteral("Atualizar IBPT"), estoque, 50},
            {QStringLiteral("FrmEtiquetas"), QStringLiteral("Impressão de Etiquetas"), estoque, 60},
            {QStringLiteral("FrmConfigEtiqueta"), QStringLiteral("Configurar Etiqueta"), estoque, 70},
            {QStringLiteral("FrmEtiquetaCaixa"), QStringLiteral("Volume de Etiquetas"), estoque, 80},
            {QStringLiteral("FrmBalancoEstoque"), QStringLiteral("Balanço de Estoque"), estoque, 90},
            {QStringLiteral("frmFiltrosRelatorios"), QStringLiteral("Relatórios de Estoque"), estoque, 100},

            {QStringLiteral("FrmContaReceber"), QStringLiteral("Contas a Receber"), financeiro, 10},
            {QStringLiteral("FrmCarneImprimir"), QStringLiteral("Carnês a Receber"), financeiro, 20},
            {QStringLiteral("FrmRelCtaReceber"), QStringLiteral("Relatórios Receber"), financeiro, 30},
            {QStringLiteral("FrmContaPagar"), QStringLiteral("Contas a Pagar"), financeiro, 40},
            {QStringLiteral("FrmCaixa"), QStringLiteral("Movimento de Caixa"), financeiro, 50},
            {QStringLiteral("FrmMovimentacoesBancarias"), QStringLiteral("Movimento Bancário"), financeiro, 60},
            {QStringLiteral("FrmCofre"), QStringLiteral("Cofre"), financeiro, 70},
            {QStringLiteral("FrmControleCartao"), QStringLiteral("Vendas com Cartão"), financeiro, 80},
            {QStringLiteral("FrmDemonstrativos"), QStringLiteral("Demonstrativo de Faturamento"), financeiro, 90},

            {QStringLiteral("frmBackup"), QStringLiteral("Backup"), sistema, 30},
            {QStringLiteral("FrmServidorSistema"), QStringLiteral("Configurações do Servidor"), sistema, 40},
            {QStringLiteral("FrmAtualiza"), QStringLiteral("Atualizações"), sistema, 50},
        };
    }();
    return lista;
}

const TFormularioSistema* FormularioSistema(const QString& codigo)
{
    // Linear search; the argument is trimmed, the list's codes are not, and case is ignored, so "
    // frmcadclientes " finds FrmCadClientes.
    for (const TFormularioSistema& f : FormulariosSistema())
        if (f.codigo.compare(codigo.trimmed(), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

int RegistrarFormularios(Connection& conexao)
{
    // All checks and inserts run in the guard's transaction, and the commit comes only after the
    // loop, so a DbError from any query skips it.
    TransactionGuard guarda(conexao);
    // UPPER on both sides makes the SQL check case-insensitive too, so a stored "FRMPDV" counts as
    // FrmPDV and no second row is inserted.
    Query existe(conexao, QStringLiteral(
        "SELECT COUNT(*) AS TOTAL FROM FORMULARIO WHERE UPPER(NOME_FORMULARIO) = UPPER(:NOME_FORMULARIO)"));
    // Every new row is ATIVO. Existing rows keep their title, category, status and order even
    // where the list now differs.
    Query inserir(conexao, QStringLiteral(
        "INSERT INTO FORMULARIO (NOME_FORMULARIO, TITULO_FORMULARIO, CATEGORIA, STATUS_FORMULARIO, "
        "ORDEM_EXIBICAO) VALUES (:NOME_FORMULARIO, :TITULO_FORMULARIO, :CATEGORIA, 'ATIVO', "
        ":ORDEM_EXIBICAO)"));
    // Both queries share the guard's transaction, so each count also sees rows inserted earlier in
    // this loop.
    existe.setTransaction(&guarda.transaction());
    inserir.setTransaction(&guarda.transaction());
    int inseridos = 0;
    for (const TFormularioSistema& f : FormulariosSistema()) {
        existe.param(QStringLiteral("NOME_FORMULARIO")).setString(f.codigo);
        // COUNT(*) always returns one row, so TOTAL is read without an emptiness check; closing
        // the query lets it reopen for the next code.
        existe.open();
        const bool jaExiste = existe.field(QStringLiteral("TOTAL")).asInteger() > 0;
        existe.close();
        if (jaExiste)
            continue;
        inserir.param(QStringLiteral("NOME_FORMULARIO")).setString(f.codigo);
        inserir.param(QStringLiteral("TITULO_FORMULARIO")).setString(f.titulo);
        inserir.param(QStringLiteral("CATEGORIA")).setString(f.categoria);
        inserir.param(QStringLiteral("ORDEM_EXIBICAO")).setInteger(f.ordem);
        inserir.execute();
        // Only inserts are counted: a FORMULARIO table holding none of the 40 codes yields 40, and
        // a second run yields 0.
        ++inseridos;
    }
    guarda.commit();
    return inseridos;
}
