#pragma once

// The IBPT tax-burden table as the IBPT publishes it: a semicolon-separated file with a header
// line, one item per line (code, IPI exception, table kind, description, federal national,
// federal imported, state and municipal percentages, validity start and end, key, version,
// source). UTF-8 (a byte-order mark dropped) when the bytes are valid UTF-8, else Latin-1.
// Rates read as "13.45" or "13,45". A line that cannot be read is reported to the error handler
// with its number and reason and skipped; the file's version, validity, key and source are those
// of its first item.

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "platform/money/Currency.h"

struct TItemIBPT
{
    QString Codigo;
    QString Descricao;
    QString Ex;
    int Tipo = 0;
    Currency NacionalFederal;
    Currency ImportadosFederal;
    Currency Estadual;
    Currency Municipal;
};

class TLeitorIBPT
{
public:
    // Line number (1 = the header) and reason.
    using ErroImportacao = std::function<void(int ALinha, const QString& AErro)>;

    void SetArquivo(const QString& AArquivo) { FArquivo = AArquivo; }
    void SetOnErroImportacao(ErroImportacao AEvento) { FOnErro = std::move(AEvento); }

    // Reads the whole file; false when it cannot be opened or has no header (Erro() tells why).
    bool Abrir();

    [[nodiscard]] const QString& Erro() const { return FErro; }
    [[nodiscard]] const QString& Versao() const { return FVersao; }
    [[nodiscard]] const QString& VigenciaInicio() const { return FVigenciaInicio; }
    [[nodiscard]] const QString& VigenciaFim() const { return FVigenciaFim; }
    [[nodiscard]] const QString& Chave() const { return FChave; }
    [[nodiscard]] const QString& Fonte() const { return FFonte; }
    [[nodiscard]] const QList<TItemIBPT>& Itens() const { return FItens; }

    // The text of the file's bytes by the rule above.
    [[nodiscard]] static QString Decodificar(const QByteArray& ABytes);
    // A rate as "13.45", "13,45" or blank (0); nothing for anything else.
    [[nodiscard]] static std::optional<Currency> LerAliquota(const QString& ATexto);

private:
    bool LerLinha(const QString& ALinha, QString& AErro);

    QString FArquivo;
    ErroImportacao FOnErro;
    QString FErro;
    QString FVersao;
    QString FVigenciaInicio;
    QString FVigenciaFim;
    QString FChave;
    QString FFonte;
    QList<TItemIBPT> FItens;
};
