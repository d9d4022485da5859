#pragma once

// The label printing's rules, apart from its window: the print queue of the session company
// (ETIQUETA_IMPRESSAO, one row per label), the company's products, adding the chosen products n
// times in one transaction, clearing the queue, choosing the layout and printing the queue with
// it: on the label printer (one label per strip of COLUNAS queue rows) or, when the layout's port
// names a PDF printer, on that system printer (one page per strip). Messages go through the
// message presenter; failures never leave an operation.

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "platform/db/EditBuffer.h"
#include "platform/devices/labels/TFisETQ.h"

class Connection;
class QPainter;

// One label of a strip: the queue row it prints and its horizontal offset p × LARGURA.
struct TPosicaoEtiqueta
{
    int linha = 0;
    int posicao = 0;
    double deslocamento = 0;
    bool operator==(const TPosicaoEtiqueta&) const = default;
};

// The queue's rows 0..linhas-1, in order, cut into strips of `colunas` labels (the last may be
// shorter). Nothing for a column count outside 1..3.
[[nodiscard]] QList<QList<TPosicaoEtiqueta>> CortarEmFaixas(int linhas, int colunas, double largura);

// The column count of a layout as typed: 1, 2 or 3; nothing for anything else (empty included).
[[nodiscard]] std::optional<int> ColunasEtiqueta(const Field& colunas);

// The printer a port names when it contains "PDF" (any case).
[[nodiscard]] bool PortaImpressoraSistema(const QString& porta);

class TFrmEtiquetasLogica
{
public:
    TFrmEtiquetasLogica(Connection& conexao, int empresa);
    ~TFrmEtiquetasLogica();
    TFrmEtiquetasLogica(const TFrmEtiquetasLogica&) = delete;
    TFrmEtiquetasLogica& operator=(const TFrmEtiquetasLogica&) = delete;

    enum class Pagina { Fila, Produtos };
    // The largest quantity of one addition (the quantity box takes four digits).
    static constexpr int QuantidadeMaxima = 9999;

    // The queue (the columns a layout field's CAMPO names), the products, the layouts and the
    // chosen layout's fields.
    EditBuffer* QryImpressao;
    EditBuffer* QryProdutos;
    EditBuffer* QryEtiqueta;
    EditBuffer* qryEtq_Campos;
    // The label printer; it keeps its last settings between prints.
    TFisETQ FisETQ;

    // Shows the queue page and reads the queue.
    void FormCreate();
    [[nodiscard]] Pagina PaginaAtual() const { return FPagina; }
    [[nodiscard]] int Empresa() const { return FEmpresa; }

    // The typed text is bound as a whole number; any other text finds no rows. Raise DbError.
    void PesquisarFila(const QString& texto);
    void PesquisarProdutos(const QString& texto);

    // Shows the products page and reads the products.
    void btnPesquisarClick();
    // Adds every product of `linhasSelecionadas` (rows of QryProdutos, in the order of selection)
    // `quantidade` times (one row per label) in one transaction with the label flag (ETQ) of the
    // products added, of the company, cleared; shows the queue page and reads it again
    // (also after a failure). False when nothing was added.
    // The refusal of a label quantity that is no whole number from 1 up.
    [[nodiscard]] static QString MensagemQuantidadeInvalida(const QString& AQuantidade);
    bool btnAdicionarClick(const QString& quantidade, const QList<int>& linhasSelecionadas);
    // Asks, then deletes the company's queue. True when cleared.
    bool btnLimparClick();
    // Reads the layouts and checks the first one. True when the choice panel is to be shown.
    bool btnImprimirClick();
    // Prints the queue with layout `codigoEtiqueta`; afterwards, also after a failure, Confirmar
    // is enabled again and the panel hidden.
    void btnConfirmarClick(int codigoEtiqueta);
    void btnSairImpClick();
    [[nodiscard]] bool PainelVisivel() const { return FPainelVisivel; }
    [[nodiscard]] bool ConfirmarHabilitado() const { return FConfirmarHabilitado; }
    // Runs whenever the panel or Confirmar changes (the window follows).
    void setAoMudarEstado(std::function<void()> f) { FAoMudarEstado = std::move(f); }

    // Reads both lists again with the last texts searched (after the label designer).
    void Reler();

    // The steps of printing, on the current layout of QryEtiqueta and the fields in qryEtq_Campos.
    void ConfigurarImpressoraEtiqueta();
    void ImprimirEtiquetas();
    // Collects the current queue row's fields as label elements at offset `deslocamento`.
    void ImprimirColuna(double deslocamento);
    // The current queue row's value of the current field: decimals as "R$ 1.234,50" on the label
    // printer, plain ("10") on the system printer; an empty CAMPO gives ''. A CAMPO that names no
    // queue column raises PlatformError on the label printer and gives '' on the system printer.
    [[nodiscard]] QString ValorCampo(bool impressoraEtiqueta) const;
    // The value cut to the field's first CARACTERES characters when that is above 0 (text fields).
    [[nodiscard]] QString TextoCampo(bool impressoraEtiqueta) const;
    // Draws the current queue row's fields at offset `deslocamento` (millimetres) on a painter
    // working at 254 dots per inch. Raises PlatformError for a FONTES that is no whole number.
    void ImprimirEtiquetaWindows(QPainter& painter, double deslocamento);

    // The strips sent to the label printer by the last print (for the failure message).
    [[nodiscard]] int FaixasEnviadas() const { return FFaixasEnviadas; }

private:
    void MostrarFila();
    void Notificar();
    void ImprimirNaImpressoraSistema(const QList<QList<TPosicaoEtiqueta>>& faixas);

    Connection& FConexao;
    int FEmpresa;
    std::unique_ptr<EditBuffer> FImpressao;
    std::unique_ptr<EditBuffer> FProdutos;
    std::unique_ptr<EditBuffer> FEtiqueta;
    std::unique_ptr<EditBuffer> FCampos;
    Pagina FPagina = Pagina::Fila;
    QString FTextoFila;
    QString FTextoProdutos;
    bool FPainelVisivel = false;
    bool FConfirmarHabilitado = true;
    int FFaixasEnviadas = 0;
    std::function<void()> FAoMudarEstado;
};
