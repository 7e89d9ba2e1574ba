#pragma once
// A body's place on the system map (x, y) and its drawn size (d).

class Coordinates {
public:
    Coordinates() = default;
    Coordinates(double x, double y, double d) : x_(x), y_(y), d_(d) {}

    double x() const { return x_; }
    double y() const { return y_; }
    double d() const { return d_; }

private:
    double x_ = 0;
    double y_ = 0;
    double d_ = 100;
};
