#pragma once

// The rules of the stock reports' filter window ("Relatórios de Estoque"): the lists it offers,
// the checks before a report runs, how each page's fields become the report's arguments, the
// proposed export file names and the product look-up of page 7. No widget: the window reads its
// fields into TFiltrosRelatorios and calls here.

#include <QDate>
#include <QString>
#include <QStringList>

class Connection;
class TRelatoriosEstoque;

// A choice in a list: its position (0 is the first, "TODOS") and its text.
struct TEscolhaLista
{
    int Indice = 0;
    QString Texto = QStringLiteral("TODOS");
};

// The fields of the seven pages, with the window's initial values where they are fixed.
struct TFiltrosRelatorios
{
    // 1. Posição de Estoque
    QDate DataReferencia;
    TEscolhaLista Grupo1, SubGrupo1, Fornecedor1;
    QString Local1;
    QString Ativo1 = QStringLiteral("SIM");
    QString Ordenacao1 = QStringLiteral("DESCRICAO");
    // 2. Movimentação
    QDate DataIni2, DataFim2;
    QString Produto2;
    QString Tipo2 = QStringLiteral("TODOS");
    QString SubTipo2 = QStringLiteral("TODOS");
    QString Usuario2;
    QString Local2;
    // 3. Estoque Mínimo
    TEscolhaLista Grupo3, SubGrupo3;
    bool IncluirZerados3 = true;
    QString Ordenacao3 = QStringLiteral("ESTOQUE");
    // 4. Inventário
    TEscolhaLista Grupo4, SubGrupo4;
    QString Local4;
    bool SomenteComEstoque4 = true;
    // 5. Curva ABC
    QDate DataIni5, DataFim5;
    TEscolhaLista Grupo5;
    QString TipoAnalise5 = QStringLiteral("VALOR");
    // 6. Produtos Zerados
    TEscolhaLista Grupo6, SubGrupo6;
    bool IncluirInativos6 = false;
    QString Dias6 = QStringLiteral("0");
    // 7. Histórico de Produto
    QString Produto7;
    QDate DataIni7, DataFim7;
    QString Tipo7 = QStringLiteral("TODOS");

    // Dates from the clock's today: the reference date and every end date today, every start
    // date 30 days before.
    [[nodiscard]] static TFiltrosRelatorios Iniciais(const QDate& AHoje);
};

class TfrmFiltrosRelatoriosLogica
{
public:
    enum class TVerificacao { Aprovado, SemConexao, DatasInvertidas, SemProduto };

    explicit TfrmFiltrosRelatoriosLogica(Connection* AConnection = nullptr) : FConnection(AConnection) {}

    void DefinirConexao(Connection* AConnection) { FConnection = AConnection; }
    [[nodiscard]] Connection* Conexao() const { return FConnection; }

    // "TODOS" followed by the distinct group codes (suppliers) of the products.
    [[nodiscard]] QStringList Grupos() const;
    [[nodiscard]] QStringList Fornecedores() const;

    // The checks of "Gerar Relatório" for a page (1 to 7), each refusal shown as its message:
    // no connection, a start date after the end date (pages 2, 5, 7), no product (page 7).
    [[nodiscard]] TVerificacao Verificar(int APagina, const TFiltrosRelatorios& AFiltros) const;
    // Runs the page's report with the page's fields on ARelatorio (after Verificar).
    static void Gerar(int APagina, const TFiltrosRelatorios& AFiltros, TRelatoriosEstoque& ARelatorio);

    // "Buscar" of page 7: "Produto: " and the product's description, "Produto não encontrado!"
    // or "Informe um código válido!"; the text is also shown.
    QString Buscar(const QString& ACodigo) const;

    // <base>_yyyymmdd.pdf or .xlsx, the base named after the page ("PosicaoEstoque_" ...).
    [[nodiscard]] static QString NomeProposto(int APagina, bool APdf, const QDate& AHoje);

    // The lists of the pages, "TODOS" first where there is one.
    [[nodiscard]] static QStringList TiposMovimentacao();
    [[nodiscard]] static QStringList SubTiposMovimentacao();
    // A list's filter: its text, unless the first entry or "TODOS" is chosen ('').
    [[nodiscard]] static QString FiltroDaLista(const TEscolhaLista& AEscolha);
    // 'E', 'S', 'A', 'T' for the movement type's word; '' for "TODOS".
    [[nodiscard]] static QString CodigoTipo(const QString& ATipo);
    // A field of digits as an integer; 0 when empty or unreadable.
    [[nodiscard]] static int Inteiro(const QString& ADigitos);

private:
    [[nodiscard]] QStringList ListaDistinta(const QString& ASql) const;

    Connection* FConnection = nullptr;
};
