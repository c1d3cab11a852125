// Matrix3D's split into translation, rotation and scale, and the reverse, in the three orientation styles.
#include <cmath>

#include "kite/geom/Matrix3D.h"

namespace kite::geom {

// Matching is exact and case-sensitive, so "Quaternion" is refused. Null and unknown text both
// give an empty result, and the caller has to handle that case.
std::optional<Orientation3D> Orientation3D_Impl_::fromString(const rt::String& text) {
    if (text.isNull()) return std::nullopt;
    std::string_view s = text.view();
    if (s == "axisAngle") return Orientation3D::AXIS_ANGLE;
    if (s == "eulerAngles") return Orientation3D::EULER_ANGLES;
    if (s == "quaternion") return Orientation3D::QUATERNION;
    return std::nullopt;
}

// Goes the other way from fromString and must use the same three spellings, or text written here
// could not be read back. A number outside 0 to 2 gives a default rt::String.
rt::String Orientation3D_Impl_::toString(int32_t value) {
    switch (value) {
        case 0: return rt::String("axisAngle");
        case 1: return rt::String("eulerAngles");
        case 2: return rt::String("quaternion");
        default: return rt::String();
    }
}

// Works on a copy of the elements, so the matrix itself does not change. The scale has to be taken
// first, since the rotation is read from axes already divided by it. The result holds translation,
// rotation and scale in the order recompose expects. What the rotation vector means depends on the
// style: three angles in radians, an axis with its angle in w, or a quaternion.
std::array<Vector3D, 3> Matrix3D::decompose(Orientation3D style) const {
    std::array<double, 16> m = elements_();
    Vector3D translation(m[12], m[13], m[14]);
    m[12] = m[13] = m[14] = 0;
    // Elements 0-2, 4-6 and 8-10 are the transformed x, y and z axes, and each scale is the length
    // of one: an x axis of (0, 2, 0) gives 2. Skew between the axes is not recorded, so a skewed
    // matrix does not survive a round trip through recompose.
    Vector3D scale(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]), std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]),
                   std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]));
    // Lengths carry no sign, so a mirrored matrix shows only in a negative determinant. Giving z
    // the minus sign turns the third axis round in the division below and leaves a pure rotation.
    // With diagonal (-1, 1, 1) the scale is (1, 1, -1) and the rotation has diagonal (-1, 1, -1),
    // a half turn about y; multiplied together they give the mirror again.
    if (m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) + m[2] * (m[4] * m[9] - m[5] * m[8]) <
        0) {
        scale.z = -scale.z;
    }
    // A zero scale divides by zero here and gives NaN or infinite rotations; nothing is reported.
    m[0] /= scale.x, m[1] /= scale.x, m[2] /= scale.x;
    m[4] /= scale.y, m[5] /= scale.y, m[6] /= scale.y;
    m[8] /= scale.z, m[9] /= scale.z, m[10] /= scale.z;

    Vector3D rot;
    switch (style) {
        case Orientation3D::AXIS_ANGLE: {
            // The diagonal of a rotation sums to 1 + 2·cos(angle). A quarter turn sums to 1, so
            // acos(0) gives π/2. The angle lies between 0 and π; the direction of the turn is
            // carried by the axis.
            rot.w = std::acos((m[0] + m[5] + m[10] - 1) * 0.5);
            // These differences are the axis times 2·sin(angle). For a quarter turn about z, m[1]
            // is 1 and m[4] is -1, so c = 2, l = 2 and the axis is (0, 0, 1).
            double a = m[6] - m[9], b = m[8] - m[2], c = m[1] - m[4];
            double l = std::sqrt(a * a + b * b + c * c);
            // Without rotation all three differences are 0 and the division would be 0/0. The axis
            // then stays (0, 0, 0), which recompose turns back into no rotation because the angle
            // is 0 too.
            if (l != 0) {
                rot.x = a / l;
                rot.y = b / l;
                rot.z = c / l;
            }
            break;
        }
        case Orientation3D::EULER_ANGLES:
            // Element 2 is minus the sine of y, as recompose writes it, so y lies between -π/2 and
            // π/2.
            rot.y = std::asin(-m[2]);
            // At exactly 1 or -1 the cosine of y is 0, and m[0], m[1], m[6] and m[10] no longer
            // hold an angle. The x and z turns then share one axis, so z is fixed at 0 and x alone
            // carries the turn.
            if (m[2] != 1 && m[2] != -1) {
                rot.x = std::atan2(m[6], m[10]);
                rot.z = std::atan2(m[1], m[0]);
            } else {
                rot.z = 0;
                rot.x = std::atan2(m[4], m[5]);
            }
            break;
        case Orientation3D::QUATERNION: {
            // Each branch first finds a component that is at least 0.5 for a true rotation and
            // divides by four times it, which avoids dividing by something near 0. The identity
            // has tr = 3, giving w = 1. A half turn about x has diagonal (1, -1, -1) and tr = -1,
            // so the second branch gives x = 0.5·√4 = 1 and w = 0.
            double tr = m[0] + m[5] + m[10];
            if (tr > 0) {
                rot.w = 0.5 * std::sqrt(1 + tr);
                rot.x = (m[6] - m[9]) / (4 * rot.w);
                rot.y = (m[8] - m[2]) / (4 * rot.w);
                rot.z = (m[1] - m[4]) / (4 * rot.w);
            } else if (m[0] > m[5] && m[0] > m[10]) {
                rot.x = 0.5 * std::sqrt(1 + m[0] - m[5] - m[10]);
                rot.w = (m[6] - m[9]) / (4 * rot.x);
                rot.y = (m[1] + m[4]) / (4 * rot.x);
                rot.z = (m[8] + m[2]) / (4 * rot.x);
            } else if (m[5] > m[10]) {
                rot.y = 0.5 * std::sqrt(1 + m[5] - m[0] - m[10]);
                rot.x = (m[1] + m[4]) / (4 * rot.y);
                rot.w = (m[8] - m[2]) / (4 * rot.y);
                rot.z = (m[6] + m[9]) / (4 * rot.y);
            } else {
                rot.z = 0.5 * std::sqrt(1 + m[10] - m[0] - m[5]);
                rot.x = (m[8] + m[2]) / (4 * rot.z);
                rot.y = (m[6] + m[9]) / (4 * rot.z);
                rot.w = (m[1] - m[4]) / (4 * rot.z);
            }
            break;
        }
        default: break;  // an unknown style gives a zero rotation
    }
    return {translation, rot, scale};
}

// Takes the vectors in the order decompose returns them; entries after the third are ignored. Both
// refusals come before the first write, so a false result leaves the matrix as it was.
bool Matrix3D::recompose(const std::vector<Vector3D>& components, Orientation3D style) {
    if (components.size() < 3) return false;
    const Vector3D& t = components[0];
    const Vector3D& r = components[1];
    const Vector3D& k = components[2];
    // A NaN scale is not refused: only an exact 0.
    if (k.x == 0 || k.y == 0 || k.z == 0) return false;
    identity();
    std::array<double, 16> e = elements_();
    // Angles are in radians and the turns apply about x first, then y, then z. With z = π/2 and
    // unit scale, e[0] = 0 and e[1] = 1, so the x axis lands on y.
    if (style == Orientation3D::EULER_ANGLES) {
        double cx = std::cos(r.x), cy = std::cos(r.y), cz = std::cos(r.z);
        double sx = std::sin(r.x), sy = std::sin(r.y), sz = std::sin(r.z);
        e[0] = cy * cz * k.x;
        e[1] = cy * sz * k.x;
        e[2] = -sy * k.x;
        e[4] = (sx * sy * cz - cx * sz) * k.y;
        e[5] = (sx * sy * sz + cx * cz) * k.y;
        e[6] = sx * cy * k.y;
        e[8] = (cx * sy * cz + sx * sz) * k.z;
        e[9] = (cx * sy * sz - sx * cz) * k.z;
        e[10] = cx * cy * k.z;
    } else {
        double x = r.x, y = r.y, z = r.z, w = r.w;
        // Converts axis and angle to a quaternion, so both styles share the formulas below. A
        // quarter turn about z gives z = w = 0.7071, hence e[0] = 1 - 2·0.5 = 0 and e[1] = 2·0.5 =
        // 1. A style that is neither Euler nor axis-angle is read as a quaternion.
        if (style == Orientation3D::AXIS_ANGLE) {
            // The axis is taken as given, not normalised.
            double h = w * 0.5, s = std::sin(h);
            x *= s, y *= s, z *= s;
            w = std::cos(h);
        }
        // These formulas describe a rotation only for a quaternion of length 1, and r is not
        // normalised here.
        e[0] = (1 - 2 * y * y - 2 * z * z) * k.x;
        e[1] = (2 * x * y + 2 * w * z) * k.x;
        e[2] = (2 * x * z - 2 * w * y) * k.x;
        e[4] = (2 * x * y - 2 * w * z) * k.y;
        e[5] = (1 - 2 * x * x - 2 * z * z) * k.y;
        e[6] = (2 * y * z + 2 * w * x) * k.y;
        e[8] = (2 * x * z + 2 * w * y) * k.z;
        e[9] = (2 * y * z - 2 * w * x) * k.z;
        e[10] = (1 - 2 * x * x - 2 * y * y) * k.z;
    }
    // Together with the nine products above, these lines set all 16 elements, so nothing of the
    // earlier matrix remains.
    e[3] = e[7] = e[11] = 0;
    e[12] = t.x, e[13] = t.y, e[14] = t.z;
    e[15] = 1;
    setElements_(e);
    return true;
}

}  // namespace kite::geom
