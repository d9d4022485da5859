#pragma once

// A receipt preview for tests: installs itself as the preview for its lifetime and keeps every
// receipt handed to it (the text, the printer model and the port); nothing opens a window.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/IVisualizadorRecibo.h"
#include "platform/devices/TFisPosPrinterModelo.h"

class GravadorRecibo final : public IVisualizadorRecibo
{
public:
    struct Recibo
    {
        QStringList texto;
        TFisPosPrinterModelo modelo = TFisPosPrinterModelo::ppTexto;
        QString porta;
    };

    GravadorRecibo() { DefinirVisualizadorRecibo(this); }
    ~GravadorRecibo() override { DefinirVisualizadorRecibo(nullptr); }
    GravadorRecibo(const GravadorRecibo&) = delete;
    GravadorRecibo& operator=(const GravadorRecibo&) = delete;

    void Visualizar(const QStringList& aTexto, TFisPosPrinterModelo aModelo, const QString& aPorta) override
    {
        recibos.append({aTexto, aModelo, aPorta});
    }

    [[nodiscard]] int vezes() const { return static_cast<int>(recibos.size()); }
    // The last receipt shown; an empty one when none was.
    [[nodiscard]] Recibo ultimo() const { return recibos.isEmpty() ? Recibo() : recibos.constLast(); }

    QList<Recibo> recibos;
};
