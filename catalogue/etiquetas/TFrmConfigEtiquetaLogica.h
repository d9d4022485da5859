#pragma once

// The label designer's rules, apart from its window: the layouts (ETIQUETAS) and the current
// layout's fields (ETIQUETA_CAMPOS) as edit buffers, the new layout's defaults, the field writes
// (layout written first, at most six fields, CAMPO from DESCRICAO), the layout check, the
// preview's geometry and the test print on the label printer. Messages go through the message
// presenter; the window asks the copies and shows the pages.

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/EditBuffer.h"
#include "platform/devices/labels/TFisETQ.h"

class Connection;

// The field table: the names the field grid offers and the column each one prints.
struct TCampoEtiquetaDef
{
    QString descricao;
    // Empty: the name leaves CAMPO as it was.
    QString campo;
};
[[nodiscard]] const QList<TCampoEtiquetaDef>& CamposEtiqueta();
[[nodiscard]] QStringList NomesCamposEtiqueta();

// What the preview and the test print need of a layout and of its fields.
struct TLayoutEtiqueta
{
    double largura = 0;
    double altura = 0;
    double esquerda = 0;
    double topo = 0;
    // The gap between labels on the roll (mm); 0 leaves the printer's own.
    double espacamento = 0;
    int colunas = 1;
    double barraAltura = 0;
    double barraLargura = 0;
    double barraFina = 0;
};

struct TCampoLayout
{
    QString descricao;
    int linha = 0;
    int coluna = 0;
    QString fontes;
    [[nodiscard]] bool ehBarra() const;
};

// One element the preview draws, in screen pixels.
struct TElementoPreview
{
    // Position of the field row (0-based) it shows.
    int campo = 0;
    bool barra = false;
    // 1..5 for a text label; 0 for the barcode.
    int rotulo = 0;
    int esquerda = 0;
    int topo = 0;
    // Text labels: font size FONTES × 5 and the field's name.
    int tamanhoFonte = 0;
    QString texto;
    // Barcode: BARRA_LARGURA × 40 by BARRA_ALTURA × 5.
    int largura = 0;
    int altura = 0;
};

struct TPainelPreview
{
    int esquerda = 0;
    int topo = 0;
    int largura = 0;
    int altura = 0;
    QList<TElementoPreview> elementos;
};

// The preview: panel 1, with 2 columns panels 1 and 2, with 3 columns panels 1 to 3; each
// LARGURA × 3 wide and ALTURA high; the fields at × 5; a text field at position 6 is not drawn.
[[nodiscard]] QList<TPainelPreview> GeometriaPreview(const TLayoutEtiqueta& layout, const QList<TCampoLayout>& campos);

// The combo texts the test print configures the printer from.
struct TConfigImpressoraEtq
{
    QString modelo;
    QString porta;
    QString dpi;
    QString backFeed;
    QString origem;
    QString paginaCodigo;
};

class TFrmConfigEtiquetaLogica
{
public:
    explicit TFrmConfigEtiquetaLogica(Connection& conexao);
    ~TFrmConfigEtiquetaLogica();

    enum class Pagina { Lista, Configuracoes };

    EditBuffer* QryEtiqueta;
    EditBuffer* QryEtq_Campos;
    // The label printer the test print drives (tests point its roots elsewhere).
    TFisETQ FisETQ;

    // Reads the layouts and shows the list.
    void Abrir();
    [[nodiscard]] Pagina PaginaAtual() const { return FPagina; }

    void bbNovoClick();
    void bbAlterarClick();
    // Returns whether it saved.
    bool BtnGravaEtqClick();
    void btnCancelarClick();
    [[nodiscard]] bool ValidarEtiqueta();

    // Starts a new field; false (after the message) when the layout already has six.
    bool InserirCampo();
    // Writes the field being inserted or edited (CAMPO from DESCRICAO first).
    void GravarCampo();

    // Writes the layout if it is being edited and gives the preview's geometry.
    [[nodiscard]] QList<TPainelPreview> Visualizar();

    // The test print: check, copies, printer, every element of the preview, print. The copies
    // are the text typed (a whole number above 0). Returns whether the label was printed.
    bool ImprimirTeste(const QString& copias, const TConfigImpressoraEtq& config);

    [[nodiscard]] TLayoutEtiqueta Layout() const;
    [[nodiscard]] QList<TCampoLayout> Campos() const;

    // Sends one element: kind "TEXTOA", "TEXTOB" or "BARRA".
    void ImprimirElemento(const QString& tipo, const TCampoLayout& campo, double horizontal, const QString& texto);

private:
    void AtivarImpressora(const TConfigImpressoraEtq& config);
    void AbrirCampos();
    void NovoLayout(EditBuffer& b);
    void NovoCampo(EditBuffer& b);
    void DerivarCampo();

    Connection& FConexao;
    std::unique_ptr<EditBuffer> FEtiqueta;
    std::unique_ptr<EditBuffer> FCampos;
    Pagina FPagina = Pagina::Lista;
};
